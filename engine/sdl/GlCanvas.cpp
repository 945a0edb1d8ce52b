/*
 * Draws the engine's textures, render targets and scenes with OpenGL, keeping loaded textures and
 * targets in two maps keyed by handles from one shared counter. Each target also owns an entry in
 * the texture map, and that entry's target field points back to it. BeginScene binds a
 * destination's framebuffer, viewport, identity transform and no clipping. Quads then queue in the
 * QuadBatch, which is flushed before every change of GL state so queued quads draw under the state
 * they were queued with. The tone and block-level passes use programs linked on first use, each
 * drawing one triangle that the cover vertex shader builds from gl_VertexID.
 */
#include "engine/sdl/GlCanvas.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>

#include "engine/files/ImageDecoder.h"
#include "engine/sdl/GlObjects.h"
#include "engine/sdl/PartBatch.h"
#include "engine/sdl/QuadBatch.h"

namespace {

// One triangle that covers the viewport, from gl_VertexID alone.
const char* const kCoverVertexShader = R"(#version 330 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// The tone curve of engine/ToneCurve.h. The viewport lies over the source pixel for
// pixel, offset by `corner` (GL pixels of the source under the viewport's corner).
const char* const kToneFragmentShader = R"(#version 330 core
uniform sampler2D source;
uniform ivec2 corner;
uniform vec4 tone;
uniform float top;
out vec4 fragment;
void main()
{
    vec3 c = texelFetch(source, ivec2(gl_FragCoord.xy) - corner, 0).rgb;
    float v = max(max(c.r, c.g), c.b);
    float s = v * tone.x;
    float t = tone.z > 0.0 ? log(1.0 + tone.z * s) / log(1.0 + tone.z * tone.y) : s / tone.y;
    t = clamp(t * top, 0.0, 1.0);
    if (tone.w != 1.0)
        t = pow(t, 1.0 / tone.w);
    vec3 shown = v > 0.0 ? clamp(c * (t / v), 0.0, 1.0) : vec3(0.0);
    fragment = vec4(shown, v > 0.0 ? 1.0 : 0.0);
}
)";

// Each fragment the greatest level (largest channel) of its block of the source,
// clipped to the source. Blocks count from the source's top row, which GL stores last.
const char* const kLevelFragmentShader = R"(#version 330 core
uniform sampler2D source;
uniform int block;
out vec4 fragment;
void main()
{
    ivec2 size = textureSize(source, 0);
    ivec2 cell = ivec2(gl_FragCoord.xy);
    int top = size.y - cell.y * block;
    ivec2 first = ivec2(cell.x * block, max(top - block, 0));
    ivec2 last = ivec2(min(first.x + block, size.x), top);
    float level = 0.0;
    for (int y = first.y; y < last.y; ++y)
        for (int x = first.x; x < last.x; ++x) {
            vec3 c = texelFetch(source, ivec2(x, y), 0).rgb;
            level = max(level, max(max(c.r, c.g), c.b));
        }
    fragment = vec4(level);
}
)";

} // namespace

// Only allocates the two batches; no GL object exists until Open creates them.
GlCanvas::GlCanvas() : batch(std::make_unique<QuadBatch>()), parts(std::make_unique<PartBatch>()) {}

GlCanvas::~GlCanvas() = default;

// Stores the window before anything can fail, and sets open only after both batches exist.
bool GlCanvas::Open(SDL_Window* newWindow, std::string* error)
{
    window = newWindow;
    if (!batch->Create(error))
        return false;
    // The quad batch is destroyed again here, so a failed Open leaves no GL objects behind.
    if (!parts->Create(error)) {
        batch->Destroy();
        return false;
    }
    open = true;
    const GLubyte* name = glGetString(GL_RENDERER);
    renderer = name ? reinterpret_cast<const char*>(name) : "";
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    // The window starts out opaque black.
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

// Zeroes every name and size, so the tone programs and the level target are made again on first
// use after a later Open.
void GlCanvas::Close()
{
    batch->Destroy();
    parts->Destroy();
    if (toneProgram)
        glDeleteProgram(toneProgram);
    if (levelProgram)
        glDeleteProgram(levelProgram);
    if (emptyVertexArray)
        glDeleteVertexArrays(1, &emptyVertexArray);
    if (levelFramebuffer)
        glDeleteFramebuffers(1, &levelFramebuffer);
    if (levelTexture)
        glDeleteTextures(1, &levelTexture);
    toneProgram = levelProgram = emptyVertexArray = levelFramebuffer = levelTexture = 0;
    levelWidth = levelHeight = 0;
    // The texture map also holds each target's texture, so this loop deletes those too; the target
    // loop below needs only the framebuffers.
    for (auto& [handle, texture] : textures)
        glDeleteTextures(1, &texture.id);
    for (auto& [handle, target] : targets)
        glDeleteFramebuffers(1, &target.framebuffer);
    textures.clear();
    targets.clear();
    inScene = false;
    open = false;
    window = nullptr;
    renderer.clear();
    flipped = {};
}

uint64_t GlCanvas::DrawCalls() const
{
    return batch->DrawCalls() + parts->DrawCalls();
}

double GlCanvas::PartsGlSeconds() const
{
    return parts->GlSeconds();
}

// ---- the scene ----

void GlCanvas::SceneSize(int* width, int* height, int* glWidth, int* glHeight) const
{
    // A target's own pixels are its GL pixels; a target missing from the map reports 1 by 1.
    if (sceneTarget != 0) {
        auto it = targets.find(sceneTarget);
        *width = *glWidth = it == targets.end() ? 1 : it->second.width;
        *height = *glHeight = it == targets.end() ? 1 : it->second.height;
        return;
    }
    // The window's size in points can be smaller than its drawable size in GL pixels.
    SDL_GetWindowSize(window, width, height);
    SDL_GL_GetDrawableSize(window, glWidth, glHeight);
}

unsigned GlCanvas::SceneFramebuffer() const
{
    // Handles start at 1, so sceneTarget 0, the window, is never in the map and gives framebuffer
    // 0.
    auto current = targets.find(sceneTarget);
    return inScene && current != targets.end() ? current->second.framebuffer : 0;
}

// Example: window of 800 by 600 points, drawable 1600 by 1200, clip (10, 20, 100, 50): x0 10, y0
// 20, x1 110, y1 70, scale 2, giving glScissor(20, (600 - 70) * 2 = 1060, 200, 100).
void GlCanvas::ApplyClipping()
{
    if (clipW <= 0 || clipH <= 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    int width = 1, height = 1, glWidth = 1, glHeight = 1;
    SceneSize(&width, &height, &glWidth, &glHeight);
    int x0 = std::max(clipX, 0), y0 = std::max(clipY, 0);
    int x1 = std::min(clipX + clipW, width), y1 = std::min(clipY + clipH, height);
    // A clip wholly outside the destination becomes a scissor box of zero size, which draws
    // nothing. It does not turn into no clipping.
    if (x1 < x0)
        x1 = x0;
    if (y1 < y0)
        y1 = y0;
    // GL counts rows from the bottom; the window may have more GL pixels than points.
    double sx = static_cast<double>(glWidth) / width, sy = static_cast<double>(glHeight) / height;
    glScissor(static_cast<GLint>(x0 * sx), static_cast<GLint>((height - y1) * sy), static_cast<GLsizei>((x1 - x0) * sx),
              static_cast<GLsizei>((y1 - y0) * sy));
    glEnable(GL_SCISSOR_TEST);
}

// An unknown nonzero target is refused, so `it` is valid wherever target is nonzero below.
bool GlCanvas::BeginScene(HTARGET target)
{
    if (!open)
        return false;
    auto it = targets.find(target);
    if (target != 0 && it == targets.end())
        return false;
    // Quads queued for the previous destination draw there before the framebuffer changes.
    batch->Flush();
    sceneTarget = target;
    inScene = true;
    glBindFramebuffer(GL_FRAMEBUFFER, target ? it->second.framebuffer : 0);
    int width = 1, height = 1, glWidth = 1, glHeight = 1;
    SceneSize(&width, &height, &glWidth, &glHeight);
    glViewport(0, 0, glWidth, glHeight);
    batch->SetView(width, height);
    viewWidth = width;
    viewHeight = height;
    // A rotation of 0 with scales of 1 builds the identity matrix.
    SetTransform(0, 0, 0, 0, 0, 1, 1);
    clipX = clipY = clipW = clipH = 0;
    ApplyClipping();
    return true;
}

void GlCanvas::EndScene()
{
    if (!inScene)
        return;
    batch->Flush();
    // Only a scene on the window marks the frame as drawn.
    if (sceneTarget == 0)
        screenDrawn = true;
    inScene = false;
}

// The target being drawn into cannot be copied onto itself; the blit ignores the transform.
void GlCanvas::CopyTarget(HTARGET target, int x, int y)
{
    auto it = targets.find(target);
    if (!inScene || it == targets.end() || target == sceneTarget)
        return;
    batch->Flush();
    const Target& source = it->second;
    int width = 1, height = 1, glWidth = 1, glHeight = 1;
    SceneSize(&width, &height, &glWidth, &glHeight);
    const double sx = static_cast<double>(glWidth) / width, sy = static_cast<double>(glHeight) / height;
    // Targets hold their rows as the window does, bottom row first: the copy keeps them
    // upright. The scissor test clips it as it clips quads.
    const auto left = static_cast<GLint>(std::lround(x * sx));
    const auto right = static_cast<GLint>(std::lround((x + source.width) * sx));
    const auto bottom = static_cast<GLint>(std::lround((height - y - source.height) * sy));
    const auto top = static_cast<GLint>(std::lround((height - y) * sy));
    // Nearest filtering keeps pixels exact when no scaling happens.
    const bool oneToOne = right - left == source.width && top - bottom == source.height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, SceneFramebuffer());
    glBlitFramebuffer(0, 0, source.width, source.height, left, bottom, right, top, GL_COLOR_BUFFER_BIT,
                      oneToOne ? GL_NEAREST : GL_LINEAR);
    // The blit changed both the read and draw bindings; this puts both back on the scene.
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFramebuffer());
}

// Either both programs exist or neither does. A failed tone link skips the level program.
bool GlCanvas::MakeTonePrograms()
{
    if (toneProgram && levelProgram)
        return true;
    std::string error;
    toneProgram = LinkProgram(kCoverVertexShader, kToneFragmentShader, &error);
    levelProgram = toneProgram ? LinkProgram(kCoverVertexShader, kLevelFragmentShader, &error) : 0;
    if (!levelProgram) {
        SDL_Log("The tone programs failed: %s", error.c_str());
        if (toneProgram)
            glDeleteProgram(toneProgram);
        toneProgram = 0;
        return false;
    }
    // A core profile needs a vertex array bound to draw, even though the cover shader reads no
    // attributes.
    glGenVertexArrays(1, &emptyVertexArray);
    return true;
}

// Only a float target, other than the one being drawn, is shown. Blending is off, so the toned
// pixels replace the destination's pixels inside the clipping.
void GlCanvas::RenderTone(HTARGET target, const gfxTone* tone)
{
    auto it = targets.find(target);
    if (!inScene || !tone || it == targets.end() || target == sceneTarget || !it->second.floating ||
        !MakeTonePrograms())
        return;
    batch->Flush();
    const Target& source = it->second;
    const auto texture = textures.find(source.texture);
    if (texture == textures.end())
        return;
    int width = 1, height = 1, glWidth = 1, glHeight = 1;
    SceneSize(&width, &height, &glWidth, &glHeight);
    // Rows count from the bottom in both: the source's top row lies on the scene's.
    const GLint cornerY = glHeight - source.height;
    glViewport(0, std::max(cornerY, 0), std::min(source.width, glWidth), std::min(source.height, glHeight));
    glDisable(GL_BLEND);
    glUseProgram(toneProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->second.id);
    glUniform1i(glGetUniformLocation(toneProgram, "source"), 0);
    glUniform2i(glGetUniformLocation(toneProgram, "corner"), 0, cornerY);
    // The shader scales the largest channel by brightness and maps it linearly, or by a log curve
    // when steepness is above 0, so that white maps to 1. The result is multiplied by top,
    // clamped, raised to 1/gamma, and the colour is scaled to it. With steepness 0, white 4 and a
    // channel of 2, t is 0.5. White is kept above 0 so no division by zero occurs.
    glUniform4f(glGetUniformLocation(toneProgram, "tone"), tone->brightness, std::max(tone->white, 1e-6f),
                tone->steepness, tone->gamma);
    glUniform1f(glGetUniformLocation(toneProgram, "top"), tone->top);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_BLEND);
    // Restores the full viewport the scene uses.
    glViewport(0, 0, glWidth, glHeight);
    // As the batches do: the caller's watch sees what the pass costs.
    WaitUntilDrawn();
}

// Works outside a scene too, but refuses the target the current scene draws into.
bool GlCanvas::ReadLevels(HTARGET target, int block, std::vector<float>* levels, int* width, int* height)
{
    auto it = targets.find(target);
    if (!open || !levels || block < 1 || it == targets.end() || (inScene && target == sceneTarget) ||
        !MakeTonePrograms())
        return false;
    const auto texture = textures.find(it->second.texture);
    if (texture == textures.end())
        return false;
    batch->Flush();
    // Block counts round up. Example: 100 by 50 with block 16 gives 7 by 4. In the shader, block
    // row 0 covers source rows 34 to 49 (the top) and row 3 covers rows 0 to 1. The right column
    // and the bottom row are partial.
    const int w = (it->second.width + block - 1) / block, h = (it->second.height + block - 1) / block;
    // The level target is reallocated only when the block counts change, and its framebuffer is
    // created once.
    if (w != levelWidth || h != levelHeight) {
        if (!levelTexture) {
            glGenTextures(1, &levelTexture);
            glGenFramebuffers(1, &levelFramebuffer);
        }
        glBindTexture(GL_TEXTURE_2D, levelTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, w, h, 0, GL_RED, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, levelFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, levelTexture, 0);
        levelWidth = w;
        levelHeight = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, levelFramebuffer);
    // Every block must be written whatever the scene's clipping; clipping is restored below only
    // when a scene is open.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, w, h);
    glUseProgram(levelProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->second.id);
    glUniform1i(glGetUniformLocation(levelProgram, "source"), 0);
    glUniform1i(glGetUniformLocation(levelProgram, "block"), block);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Row y of the blocks, counted from the top, is row y of the level texture.
    levels->resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Float rows are whole multiples of 4 bytes, so an alignment of 4 packs them tightly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RED, GL_FLOAT, levels->data());
    glEnable(GL_BLEND);
    // Back to the scene being drawn, if any.
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFramebuffer());
    if (inScene) {
        int sw = 1, sh = 1, glWidth = 1, glHeight = 1;
        SceneSize(&sw, &sh, &glWidth, &glHeight);
        glViewport(0, 0, glWidth, glHeight);
        ApplyClipping();
    }
    *width = w;
    *height = h;
    return true;
}

// Queued quads are flushed first, so they rasterize under the previous setting.
void GlCanvas::DiscardRasterization(bool discard)
{
    if (!open)
        return;
    batch->Flush();
    if (discard)
        glEnable(GL_RASTERIZER_DISCARD);
    else
        glDisable(GL_RASTERIZER_DISCARD);
}

// The colour is 0xAARRGGBB. Example: 0x80FF0000 gives a of about 0.502 and clears to (0.502, 0, 0,
// 0.502).
void GlCanvas::Clear(uint32_t color)
{
    if (!inScene)
        return;
    batch->Flush();
    float a = static_cast<float>(color >> 24) / 255.0f;
    float r = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    float g = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    float b = static_cast<float>(color & 0xFF) / 255.0f;
    // Kept premultiplied.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r * a, g * a, b * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    ApplyClipping();
}

void GlCanvas::RenderQuad(const gfxQuad* quad)
{
    if (!inScene || !quad)
        return;
    unsigned id = 0;
    bool flip = false;
    if (quad->tex != 0) {
        auto it = textures.find(quad->tex);
        // An unknown texture, or a target drawn into itself, draws nothing.
        if (it == textures.end() || (it->second.target != 0 && it->second.target == sceneTarget))
            return;
        id = it->second.id;
        // A target's texture holds its rows bottom first, so the batch flips its v coordinates.
        flip = it->second.target != 0;
    }
    batch->Add(*quad, id, flip);
}

// Pictures whose blend lacks BLEND_ALPHA are drawn additively.
void GlCanvas::RenderParts(const gfxPart* run, int32_t count, const gfxPartStyle* style)
{
    if (!inScene || !run || count <= 0 || !style || !style->pictures || !style->palette || style->pictureCount <= 0)
        return;
    // The vector is kept between calls, so only a run with more pictures than before allocates.
    partPictures.resize(static_cast<size_t>(style->pictureCount));
    for (int32_t p = 0; p < style->pictureCount; ++p) {
        const gfxPicture& from = style->pictures[p];
        PartBatch::Picture& to = partPictures[static_cast<size_t>(p)];
        to.texture = 0;
        to.drawn = true;
        to.additive = (from.blend & BLEND_ALPHA) == 0;
        to.width = from.width;
        to.height = from.height;
        to.hotX = from.hotX;
        to.hotY = from.hotY;
        to.tx1 = from.tx1;
        to.ty1 = from.ty1;
        to.tx2 = from.tx2;
        to.ty2 = from.ty2;
        if (from.tex == 0)
            continue;
        // As for quads: an unknown texture, or a target drawn into itself, draws nothing.
        auto it = textures.find(from.tex);
        if (it == textures.end() || (it->second.target != 0 && it->second.target == sceneTarget)) {
            to.drawn = false;
            continue;
        }
        to.texture = it->second.id;
        // A target's rows are stored bottom first, so v is mirrored: ty1 0.25 becomes 0.75.
        if (it->second.target != 0) {
            to.ty1 = 1.0f - from.ty1;
            to.ty2 = 1.0f - from.ty2;
        }
    }
    // The quads before the parts are drawn before them.
    batch->Flush();
    // The parts batch takes the scene's size and the transform last stored by SetTransform.
    parts->SetView(viewWidth, viewHeight, transform);
    parts->Draw(run, count, partPictures.data(), style->pictureCount, style->palette, style->originX, style->originY,
                style->partScale, style->firstNumber, style->usedPictures);
}

void GlCanvas::SetClipping(int x, int y, int w, int h)
{
    if (!inScene)
        return;
    // Flushed first so quads already queued keep the clipping they were queued under.
    batch->Flush();
    clipX = x;
    clipY = y;
    clipW = w;
    clipH = h;
    ApplyClipping();
}

// The matrix is row-major 2 by 3. The translation is chosen so that (x, y) lands on (x + dx, y +
// dy). Example: rot 0, scales 2, x 10, y 0, dx 0: m[2] is -10, so 10 stays at 10 and 15 goes to
// 20.
void GlCanvas::SetTransform(float x, float y, float dx, float dy, float rot, float hscale, float vscale)
{
    float sx = hscale == 0 ? 1.0f : hscale;
    float sy = vscale == 0 ? 1.0f : vscale;
    float c = std::cos(rot), s = std::sin(rot);
    float m[6] = {c * sx, -s * sy, 0, s * sx, c * sy, 0};
    m[2] = x + dx - (m[0] * x + m[1] * y);
    m[5] = y + dy - (m[3] * x + m[4] * y);
    batch->SetTransform(m);
    // Kept so RenderParts can hand the same transform to the parts batch.
    std::memcpy(transform, m, sizeof transform);
}

// ---- render targets ----

HTARGET GlCanvas::CreateTarget(int width, int height, bool floating)
{
    // Sizes beyond GL_MAX_TEXTURE_SIZE are refused before any object is made.
    if (!open || width <= 0 || height <= 0)
        return 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        return 0;
    batch->Flush();
    Texture texture;
    texture.width = width;
    texture.height = height;
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    if (floating)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Target target;
    target.width = width;
    target.height = height;
    target.floating = floating;
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id, 0);
    // A complete target starts fully transparent, with the scissor off so the clear covers all of
    // it.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Back to the scene being drawn, if any.
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFramebuffer());
    if (inScene)
        ApplyClipping();
    if (!complete) {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &texture.id);
        return 0;
    }
    // Two handles are used: with nextHandle 5, the target is 5, its texture 6, and the counter
    // moves to 7.
    HTARGET handle = nextHandle++;
    target.texture = nextHandle++;
    texture.target = handle;
    textures[target.texture] = texture;
    targets[handle] = target;
    return handle;
}

// The target's texture entry goes with it, so quads still naming that texture afterwards draw
// nothing.
void GlCanvas::FreeTarget(HTARGET target)
{
    auto it = targets.find(target);
    if (it == targets.end() || !open)
        return;
    batch->Flush();
    // Freeing the target being drawn into ends the scene and binds the window.
    if (inScene && sceneTarget == target) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        inScene = false;
    }
    glDeleteFramebuffers(1, &it->second.framebuffer);
    auto texture = textures.find(it->second.texture);
    if (texture != textures.end()) {
        glDeleteTextures(1, &texture->second.id);
        textures.erase(texture);
    }
    targets.erase(it);
}

HTEXTURE GlCanvas::TargetTexture(HTARGET target) const
{
    auto it = targets.find(target);
    return it == targets.end() ? 0 : it->second.texture;
}

// Target 0 reads the window's drawable size in GL pixels; this works outside a scene too.
bool GlCanvas::ReadPixels(HTARGET target, std::vector<uint8_t>* rgba, int* width, int* height)
{
    if (!open || !rgba)
        return false;
    int w = 0, h = 0;
    GLuint framebuffer = 0;
    if (target == 0) {
        SDL_GL_GetDrawableSize(window, &w, &h);
    } else {
        auto it = targets.find(target);
        if (it == targets.end())
            return false;
        w = it->second.width;
        h = it->second.height;
        framebuffer = it->second.framebuffer;
    }
    batch->Flush();
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // An alignment of 1 packs rows of any width tightly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Rebinds the read framebuffer, leaving the scene's draw binding as it was.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, SceneFramebuffer());
    rgba->resize(bottomUp.size());
    // GL returns the bottom row first; rows are reversed so row 0 is the top. With h 3, output row
    // 0 comes from read row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba->data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(h - 1 - y) * row,
                    row);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

// rgba holds rowCount rows of width * 4 bytes, top first; rows outside the target are skipped.
// Example: height 100, firstRow -5, rowCount 20: rows 0 to 14 are written from source rows 5 to
// 19.
void GlCanvas::WriteRows(HTARGET target, int firstRow, int rowCount, const uint8_t* rgba)
{
    auto it = targets.find(target);
    if (!open || !rgba || it == targets.end())
        return;
    const int width = it->second.width, height = it->second.height;
    const int top = std::max(firstRow, 0), bottom = std::min(firstRow + rowCount, height);
    if (top >= bottom)
        return;
    auto texture = textures.find(it->second.texture);
    if (texture == textures.end())
        return;
    // Quads drawn before the rows lie under them.
    batch->Flush();
    const size_t row = static_cast<size_t>(width) * 4;
    const int rows = bottom - top;
    // The target keeps its rows bottom first, as the window does.
    flipped.resize(row * static_cast<size_t>(rows));
    // Within the kept rows, the first one lands last in `flipped`, which matches the bottom-first
    // order of the target.
    for (int y = 0; y < rows; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(rows - 1 - y) * row,
                    rgba + static_cast<size_t>(top - firstRow + y) * row, row);
    glBindTexture(GL_TEXTURE_2D, texture->second.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL row height - bottom holds the lowest row written: in the example above, GL rows 85 to 99
    // hold target rows 14 down to 0.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height - bottom, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
}

// ---- textures ----

bool GlCanvas::ReadTexture(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height)
{
    auto it = textures.find(texture);
    if (!open || !rgba || it == textures.end() || it->second.target != 0)
        return false;
    batch->Flush();
    const Texture& t = it->second;
    rgba->resize(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    if (width)
        *width = t.width;
    if (height)
        *height = t.height;
    return true;
}

HTEXTURE GlCanvas::LoadTexture(const std::vector<uint8_t>& bytes, bool mipmap)
{
    if (!open)
        return 0;
    ImageDecoder::Image image;
    if (!ImageDecoder::Decode(bytes, &image))
        return 0;
    // A failed decode gives 0, and no GL object is made.
    return MakeTexture(std::move(image), mipmap);
}

HTEXTURE GlCanvas::MakeTexture(ImageDecoder::Image image, bool mipmap)
{
    if (!open || image.width < 1 || image.height < 1)
        return 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (image.width > maxSize || image.height > maxSize)
        return 0;
    // Premultiplied texels filter and mipmap without dark or light fringes, and a
    // half-covered texel averages to half the colour.
    ImageDecoder::Premultiply(&image);
    Texture texture;
    texture.width = image.width;
    texture.height = image.height;
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // Decoded rows are tightly packed, so a width whose rows are not a multiple of 4 bytes still
    // uploads correctly.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmap) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    // A loaded texture takes one handle, and its target field stays 0.
    HTEXTURE handle = nextHandle++;
    textures[handle] = texture;
    return handle;
}

// A target's texture is refused here and is freed only by FreeTarget. Queued quads may use the
// texture, so they are flushed before it is deleted.
void GlCanvas::FreeTexture(HTEXTURE texture)
{
    auto it = textures.find(texture);
    if (it == textures.end() || it->second.target != 0 || !open)
        return;
    batch->Flush();
    glDeleteTextures(1, &it->second.id);
    textures.erase(it);
}

// A target's texture is found here too, since it sits in the same map.
int GlCanvas::TextureWidth(HTEXTURE texture) const
{
    auto it = textures.find(texture);
    return it == textures.end() ? 0 : it->second.width;
}

int GlCanvas::TextureHeight(HTEXTURE texture) const
{
    auto it = textures.find(texture);
    return it == textures.end() ? 0 : it->second.height;
}
