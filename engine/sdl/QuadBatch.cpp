/*
 * Collects quads for one draw and sends them as a batch. Add turns each quad's four vertices into
 * Vertex records that carry a texture slot and an additive flag, and it sends the batch first when
 * the vertices fill kMaxQuads quads, a ninth texture is needed, or the covered pixels pass
 * kMaxPixels. SetView and SetTransform send the batch only when the value really changes. Flush
 * folds the transform and view into two uniform rows, copies the vertices into the orphaned vertex
 * buffer, draws through the static index buffer and waits; it alone resets vertices, slotsUsed and
 * pixels.
 */
#include "engine/sdl/QuadBatch.h"

#include <algorithm>
#include <cstring>
#include <epoxy/gl.h>

#include "engine/sdl/GlObjects.h"

namespace {

// Attribute 2 gets the colour's bytes normalized to 0..1; attribute 3 gets slot and additive
// unnormalized, so they arrive as 0..7 and 0 or 1.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 colorBgra;
layout(location = 3) in vec2 slotAndAdditive;
uniform vec3 rowX;
uniform vec3 rowY;
out vec2 uv;
out vec4 tint;
flat out int slot;
flat out vec2 dither;
void main()
{
    vec3 p = vec3(position, 1.0);
    gl_Position = vec4(dot(rowX, p), dot(rowY, p), 0.0, 1.0);
    uv = texCoord;
    // The ARGB word arrives as bytes B, G, R, A.
    vec4 c = colorBgra.bgra;
    tint = vec4(c.rgb * c.a, c.a);
    // An additive quad lays down no coverage, so "over" blending adds its colour.
    if (slotAndAdditive.y > 0.5)
        tint.a = 0.0;
    slot = int(slotAndAdditive.x);
    dither = vec2(0.0);
}
)";

} // namespace

bool QuadBatch::Create(std::string* error)
{
    program = LinkProgram(kVertexShader, kSlotFragmentShader, error);
    if (!program)
        return false;
    rowXLocation = glGetUniformLocation(program, "rowX");
    rowYLocation = glGetUniformLocation(program, "rowY");
    BindSamplers(program, "pictures", kTextureSlots);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Room for a full batch: 2048 quads of four 24-byte vertices, 196608 bytes.
    glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, slot)));

    // Bound while the vertex array is bound, so the array records the index buffer and Flush only
    // binds the array.
    indexBuffer = MakeQuadIndexBuffer(kMaxQuads);
    glBindVertexArray(0);

    whiteTexture = MakeWhiteTexture();

    // PartBatch sets no blend state of its own, so its draws use this state as well.
    glEnable(GL_BLEND);
    // Sources are premultiplied and additive quads carry no coverage, so one blend
    // state serves both modes: alpha blending lays the source over the destination by
    // its alpha, an additive source (alpha 0) is simply added.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // With a full batch reserved, push_back does not reallocate while a batch is being filled.
    vertices.reserve(kMaxQuads * 4);
    vertices.clear();
    drawCalls = 0;
    return true;
}

void QuadBatch::Destroy()
{
    DeleteObjects(&program, &vertexArray, {&indexBuffer, &vertexBuffer}, {&whiteTexture});
    vertices.clear();
}

void QuadBatch::SetView(int width, int height)
{
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    // Only a real change sends the batch, and it goes out first so that the quads already queued
    // keep the old view.
    if (width == viewWidth && height == viewHeight)
        return;
    Flush();
    viewWidth = width;
    viewHeight = height;
}

void QuadBatch::SetTransform(const float m[6])
{
    // Compared bit for bit; any difference sends the queued quads with the old transform.
    if (std::memcmp(m, transform, sizeof transform) == 0)
        return;
    Flush();
    std::memcpy(transform, m, sizeof transform);
}

int QuadBatch::SlotOf(unsigned quadTexture)
{
    int slot = TakeSlot(quadTexture, whiteTexture, slots, &slotsUsed);
    if (slot < 0) {
        // Flushing draws the batch and frees its slots before the texture is tried again.
        Flush();
        slot = TakeSlot(quadTexture, whiteTexture, slots, &slotsUsed);
    }
    return slot;
}

void QuadBatch::Add(const gfxQuad& quad, unsigned quadTexture, bool flipV)
{
    if (!program)
        return;
    // A batch never holds more quads than the index buffer or the reserved vector.
    if (vertices.size() >= kMaxQuads * 4)
        Flush();
    // The slot is taken before the vertices are pushed: SlotOf may flush and clear the vector, and
    // this quad then opens the new batch.
    uint8_t slot = static_cast<uint8_t>(SlotOf(quadTexture));
    // Bit 2 of the blend mode selects alpha blending; without it colours add up.
    uint8_t additive = (quad.blend & BLEND_ALPHA) ? 0 : 1;
    for (const gfxVertex& v : quad.v)
        vertices.push_back({v.x, v.y, v.tx, flipV ? 1.0f - v.ty : v.ty, v.col, slot, additive, {0, 0}});
    // Filling costs by the pixel: a batch of a few huge quads goes out as soon as it
    // has as much to fill as thousands of small ones.
    pixels += CoveredPixels(quad);
    // Checked after adding, so the quad that passes the limit goes out with the batch. A 640 x 480
    // quad covers 307200 pixels, above 131072, and goes out at once.
    if (pixels > kMaxPixels)
        Flush();
}

double QuadBatch::CoveredPixels(const gfxQuad& quad) const
{
    // The bounding box of the transformed corners, so a rotated quad counts more than it covers.
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const gfxVertex& v : quad.v) {
        float x = transform[0] * v.x + transform[1] * v.y + transform[2];
        float y = transform[3] * v.x + transform[4] * v.y + transform[5];
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Clipped to 0..viewWidth and 0..viewHeight: corners from x = -100 to 300 on a width of 200
    // count 200. A quad wholly outside the view counts 0.
    double width = std::min<double>(right, viewWidth) - std::max<double>(left, 0);
    double height = std::min<double>(bottom, viewHeight) - std::max<double>(top, 0);
    return width > 0 && height > 0 ? width * height : 0.0;
}

void QuadBatch::Flush()
{
    if (vertices.empty() || !program)
        return;
    glUseProgram(program);
    // The view maps pixels (y down) to clip space; the transform comes first.
    float sx = 2.0f / static_cast<float>(viewWidth);
    float sy = -2.0f / static_cast<float>(viewHeight);
    // The view is folded in: clip x = 2x' / width - 1 and clip y = 1 - 2y' / height, with x' and
    // y' given by the transform.
    glUniform3f(rowXLocation, transform[0] * sx, transform[1] * sx, transform[2] * sx - 1.0f);
    glUniform3f(rowYLocation, transform[3] * sy, transform[4] * sy, transform[5] * sy + 1.0f);
    BindSlots(slots, slotsUsed);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Orphaning the buffer lets the driver hand out fresh storage while the GPU
    // may still read the previous batch.
    glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data());
    // Four vertices a quad, six indices a quad.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++drawCalls;
    WaitUntilDrawn();
    vertices.clear();
    // The texture names stay in slots, but none is counted until Add takes slots again.
    slotsUsed = 0;
    pixels = 0;
}
