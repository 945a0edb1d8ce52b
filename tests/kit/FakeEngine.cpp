/*
 * A recording engine for tests: each engine call either appends what it was given to a public
 * recorded field or answers from a scripted one. One counter, nextHandle, hands out target,
 * texture, effect and channel handles alike, so no two handles of any kind are equal.
 * Gfx_BeginScene sets the current target and resets scale and clipping; Gfx_SetClipping and
 * Gfx_SetTransform then change them, and every quad, part run, copy and tone draw records the
 * values in force when it was drawn. Read-back pixels and levels are filled from scripted values,
 * not from anything drawn.
 */
#include "tests/kit/FakeEngine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/FileSearch.h"
#include "support/TIX.h"

#include <stb/stb_image.h>

namespace {

// The one fake whose clockMicros feeds every stopwatch; a fake constructed later takes it over.
FakeEngine* clockOwner = nullptr;

// Returns the clock and then advances it: with clockMicros 0 and clockStep 500, reads give 0, 500,
// 1000. With no owner every read is 0.
int64_t FakeTicks()
{
    if (!clockOwner)
        return 0;
    int64_t now = clockOwner->clockMicros;
    clockOwner->clockMicros += clockOwner->clockStep;
    return now;
}

// Smallest power of two not below n: 100 gives 128, 64 stays 64, and 0 or 1 give 1.
int PowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

} // namespace

FakeEngine::FakeEngine()
{
    gfxInstall(this);
    clockOwner = this;
    // A frequency of 1000000 makes each tick one microsecond of clockMicros.
    TIX::SetCounter(FakeTicks, 1000000);
}

FakeEngine::~FakeEngine()
{
    gfxUninstall(this);
    // Only the current owner clears the counter, so destroying an older fake after a newer one was
    // built leaves the newer one's clock in place.
    if (clockOwner == this) {
        clockOwner = nullptr;
        TIX::SetCounter(nullptr, 0);
    }
}

HTEXTURE FakeEngine::TargetTexture(HTARGET target) const
{
    auto it = targets.find(target);
    return it == targets.end() ? 0 : it->second;
}

std::vector<FakeEngine::Quad> FakeEngine::QuadsInto(HTARGET target) const
{
    std::vector<Quad> result;
    for (const Quad& q : quads)
        if (q.target == target)
            result.push_back(q);
    return result;
}

std::vector<FakeEngine::DrawnPart> FakeEngine::PartsInto(HTARGET target) const
{
    std::vector<DrawnPart> result;
    // The run's index is kept with each part so a test can look up that run's pictures, palette
    // and scale; parts whose picture index is negative or past the run's pictures are left out.
    for (size_t r = 0; r < partRuns.size(); ++r) {
        const PartRun& run = partRuns[r];
        if (run.target != target)
            continue;
        for (const gfxPart& part : run.parts)
            if (part.picture >= 0 && static_cast<size_t>(part.picture) < run.pictures.size())
                result.push_back({part, r});
    }
    return result;
}

bool FakeEngine::System_Initiate()
{
    calls.push_back("Initiate");
    return !initiateFails;
}

void FakeEngine::System_Shutdown()
{
    calls.push_back("Shutdown");
}

bool FakeEngine::System_Start()
{
    calls.push_back("Start");
    // Each frame calls beforeFrame, counts itself, then calls the frame function; a true result
    // skips that frame's render and ends the loop, otherwise the loop ends after maxFrames.
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (beforeFrame)
            beforeFrame(frame);
        ++framesRun;
        bool stop = frameFunc && frameFunc();
        if (renderFunc && !stop)
            renderFunc();
        // The wheel is cleared after every frame, so a scripted wheel value is seen by one frame
        // only.
        wheel = 0;
        if (stop)
            break;
    }
    return true;
}

const char* FakeEngine::System_GetErrorMessage()
{
    return errorMessage.c_str();
}

void FakeEngine::System_Log(const char* format, ...)
{
    // vsnprintf cuts a longer message to 1023 characters.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    logLines.push_back(line);
}

void FakeEngine::System_SetState(gfxFuncState state, gfxCallback value)
{
    calls.push_back("SetState " + std::to_string(state));
    if (state == STATE_FRAMEFUNC)
        frameFunc = value;
    else if (state == STATE_RENDERFUNC)
        renderFunc = value;
}

void FakeEngine::System_SetState(gfxStringState state, const char* value)
{
    calls.push_back("SetState " + std::to_string(state));
    // A null value is stored as an empty string.
    stringStates[state] = value ? value : "";
}

void FakeEngine::System_SetState(gfxIntState state, int value)
{
    calls.push_back("SetState " + std::to_string(state));
    intStates[state] = value;
}

void FakeEngine::System_SetState(gfxBoolState state, bool value)
{
    calls.push_back("SetState " + std::to_string(state));
    boolStates[state] = value;
}

int FakeEngine::System_MessageBox(const char* text, const char* caption, int style)
{
    calls.push_back("MessageBox");
    messageBoxes.push_back({text ? text : "", caption ? caption : "", style});
    return messageBoxAnswer;
}

bool FakeEngine::System_SetClipboard(const char* text)
{
    calls.push_back("SetClipboard");
    clipboard = text ? text : "";
    return true;
}

std::string FakeEngine::System_GetClipboard()
{
    return clipboard;
}

void FakeEngine::System_GetDesktopSize(int* width, int* height)
{
    *width = desktopWidth;
    *height = desktopHeight;
}

// Scripted files come first: each key is normalised the same way as the name and the first match
// wins. Only when none matches is the real file read from the normalised path.
bool FakeEngine::ReadFile(const char* name, std::string* bytes) const
{
    std::string path = NormalizePath(name);
    for (const auto& [key, value] : files) {
        if (NormalizePath(key.c_str()) == path) {
            *bytes = value;
            return true;
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    *bytes = content.str();
    return true;
}

void* FakeEngine::Resource_Load(const char* name, uint32_t* size)
{
    std::string bytes;
    if (!ReadFile(name, &bytes)) {
        if (size)
            *size = 0;
        return nullptr;
    }
    // One extra byte is allocated, so even an empty file gets a nonzero-size buffer; that byte is
    // not written. The caller gives the buffer back through Resource_Free.
    void* data = std::malloc(bytes.size() + 1);
    std::memcpy(data, bytes.data(), bytes.size());
    if (size)
        *size = static_cast<uint32_t>(bytes.size());
    return data;
}

void FakeEngine::Resource_Free(void* data)
{
    std::free(data);
}

bool FakeEngine::Resource_AttachPack(const char* pack, const char*)
{
    calls.push_back(std::string("AttachPack ") + pack);
    // The attempt is recorded in calls whether or not the pack is among packsAvailable.
    if (!packsAvailable.count(pack))
        return false;
    attachedPacks.push_back(pack);
    return true;
}

std::vector<gfxFileEntry> FakeEngine::Resource_FindFiles(const char* pattern, bool* failed)
{
    // With a scripted search, failed mirrors searchFails. Otherwise the real folder is searched
    // and any failure text means failure.
    if (failed)
        *failed = scriptedSearch && searchFails;
    if (scriptedSearch)
        return searchFails ? std::vector<gfxFileEntry>() : searchResult;
    std::string failure;
    std::vector<gfxFileEntry> found = FindFiles(pattern, &failure);
    if (failed)
        *failed = !failure.empty();
    return found;
}

bool FakeEngine::System_KeepScreen(float dueSeconds)
{
    keepRequests.push_back(dueSeconds);
    return keepsScreen;
}

float FakeEngine::Timer_GetDelta()
{
    return delta;
}

HEFFECT FakeEngine::Effect_Load(const char* name, uint32_t)
{
    std::string bytes;
    // An empty file is refused just as a missing one is.
    if (!ReadFile(name, &bytes) || bytes.empty())
        return 0;
    HEFFECT effect = nextHandle++;
    effects[effect] = name;
    return effect;
}

HCHANNEL FakeEngine::Effect_PlayEx(HEFFECT effect, int volume, int, float, bool)
{
    // Each play gets a fresh channel that counts as playing until Channel_Stop removes it.
    HCHANNEL channel = nextHandle++;
    sounds.push_back({effect, volume, channel});
    playing.insert(channel);
    return channel;
}

bool FakeEngine::Channel_IsPlaying(HCHANNEL channel)
{
    return playing.count(channel) != 0;
}

void FakeEngine::Channel_Stop(HCHANNEL channel)
{
    stopped.push_back(channel);
    playing.erase(channel);
}

void FakeEngine::Input_GetMousePos(float* x, float* y)
{
    *x = mouseX;
    *y = mouseY;
}

int FakeEngine::Input_GetMouseWheel()
{
    return wheel;
}

bool FakeEngine::Input_IsMouseOver()
{
    return mouseOver;
}

bool FakeEngine::Input_GetKeyState(int key)
{
    return keys.count(key) != 0;
}

bool FakeEngine::Gfx_BeginScene(HTARGET target)
{
    // A new scene starts unclipped at scale 1, whatever the previous scene set.
    currentTarget = target;
    inScene = true;
    transformScale = 1.0f;
    clipX = clipY = clipW = clipH = 0;
    return true;
}

void FakeEngine::Gfx_EndScene()
{
    inScene = false;
}

void FakeEngine::Gfx_Clear(uint32_t color)
{
    clears.push_back({currentTarget, color});
}

void FakeEngine::Gfx_RenderQuad(const gfxQuad* quad)
{
    // The quad is stamped with the target, scale and clipping in force at this moment.
    quads.push_back({*quad, currentTarget, transformScale, clipX, clipY, clipW, clipH});
}

void FakeEngine::Gfx_RenderParts(const gfxPart* parts, int32_t count, const gfxPartStyle* style)
{
    PartRun run;
    run.parts.assign(parts, parts + count);
    run.pictures.assign(style->pictures, style->pictures + style->pictureCount);
    // Exactly 256 palette entries are copied, so the style's palette must hold at least that many.
    run.palette.assign(style->palette, style->palette + 256);
    run.originX = style->originX;
    run.originY = style->originY;
    run.partScale = style->partScale;
    run.firstNumber = style->firstNumber;
    run.target = currentTarget;
    run.scale = transformScale;
    run.clipX = clipX;
    run.clipY = clipY;
    run.clipW = clipW;
    run.clipH = clipH;
    partRuns.push_back(std::move(run));
}

void FakeEngine::Gfx_CopyTarget(HTARGET target, int x, int y)
{
    copies.push_back({currentTarget, target, x, y, clipX, clipY, clipW, clipH});
}

void FakeEngine::Gfx_RenderTone(HTARGET target, const gfxTone* tone)
{
    calls.push_back("RenderTone " + std::to_string(target) + " into " + std::to_string(currentTarget) + " white " +
                    std::to_string(tone ? tone->white : 0.0f));
    toneDraws.push_back({target, currentTarget, tone ? tone->white : 0.0f, clipX, clipY, clipW, clipH});
}

void FakeEngine::Gfx_SetClipping(int x, int y, int w, int h)
{
    clipX = x;
    clipY = y;
    clipW = w;
    clipH = h;
}

// Only the horizontal scale is kept; it is what every recorded draw stores as its scale.
void FakeEngine::Gfx_SetTransform(float, float, float, float, float, float hscale, float)
{
    transformScale = hscale;
}

std::string FakeEngine::Gfx_GetRenderer()
{
    return renderer;
}

HTARGET FakeEngine::Target_Create(int width, int height, bool)
{
    calls.push_back("TargetCreate " + std::to_string(width) + "x" + std::to_string(height));
    if (targetsFail)
        return 0;
    // Each target takes two handles, target then texture: on a fresh fake, target 1 and texture 2.
    // The texture is named "target", which Texture_ReadPixels refuses.
    HTARGET target = nextHandle++;
    HTEXTURE texture = nextHandle++;
    textures[texture] = {"target", width, height, width, height, false, false};
    targets[target] = texture;
    return target;
}

HTARGET FakeEngine::Target_CreateFloat(int width, int height)
{
    calls.push_back("TargetCreateFloat " + std::to_string(width) + "x" + std::to_string(height));
    if (targetsFail)
        return 0;
    HTARGET target = nextHandle++;
    HTEXTURE texture = nextHandle++;
    textures[texture] = {"float target", width, height, width, height, false, false};
    targets[target] = texture;
    return target;
}

void FakeEngine::Target_Free(HTARGET target)
{
    // Only the target's mapping is removed; its texture entry stays in textures.
    targets.erase(target);
}

HTEXTURE FakeEngine::Target_GetTexture(HTARGET target)
{
    return TargetTexture(target);
}

bool FakeEngine::Target_ReadLevels(HTARGET target, int block, std::vector<float>* levels, int* width, int* height)
{
    calls.push_back("TargetReadLevels " + std::to_string(block));
    auto it = targets.find(target);
    if (readPixelsFails || it == targets.end() || block < 1)
        return false;
    const Texture& texture = textures.at(it->second);
    *width = (texture.width + block - 1) / block;
    *height = (texture.height + block - 1) / block;
    levels->assign(static_cast<size_t>(*width) * static_cast<size_t>(*height), targetLevel);
    return true;
}

bool FakeEngine::Target_ReadPixels(HTARGET target, std::vector<uint8_t>* rgba, int* width, int* height)
{
    calls.push_back("TargetReadPixels");
    auto it = targets.find(target);
    if (readPixelsFails || it == targets.end())
        return false;
    const Texture& texture = textures.at(it->second);
    *width = texture.width;
    *height = texture.height;
    rgba->resize(static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4);
    // Each pixel repeats the four bytes of targetPixel.
    for (size_t i = 0; i < rgba->size(); ++i)
        (*rgba)[i] = targetPixel[i % 4];
    return true;
}

void FakeEngine::Target_WriteRows(HTARGET target, int firstRow, int rowCount, const uint8_t* rgba)
{
    auto it = targets.find(target);
    if (it == targets.end() || rowCount <= 0 || !rgba)
        return;
    // The copy is width × 4 × rowCount bytes of the target's width, so rgba must hold that many.
    const size_t bytes = static_cast<size_t>(textures.at(it->second).width) * 4 * static_cast<size_t>(rowCount);
    rowWrites.push_back({target, firstRow, rowCount, std::vector<uint8_t>(rgba, rgba + bytes)});
}

bool FakeEngine::Texture_ReadPixels(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height)
{
    auto it = textures.find(texture);
    // Freed textures, render-target textures and a null buffer fail. The size given is the loaded
    // image's, not the padded size.
    if (it == textures.end() || it->second.freed || it->second.name == "target" || !rgba)
        return false;
    *width = it->second.imageWidth;
    *height = it->second.imageHeight;
    rgba->resize(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4);
    for (size_t i = 0; i < rgba->size(); ++i)
        (*rgba)[i] = texturePixel[i % 4];
    return true;
}

HTEXTURE FakeEngine::Texture_Load(const char* name, uint32_t size, bool mipmap)
{
    std::string bytes;
    // A nonzero size means name points at that many bytes of image file; otherwise name is a file
    // path.
    if (size != 0 && name)
        bytes.assign(name, size);
    else if (!ReadFile(name, &bytes))
        return 0;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                               &channels))
        return 0;
    HTEXTURE texture = nextHandle++;
    // With powerOfTwoTextures a 100 × 60 image becomes a 128 × 64 texture while keeping image size
    // 100 × 60.
    int tw = powerOfTwoTextures ? PowerOfTwo(w) : w;
    int th = powerOfTwoTextures ? PowerOfTwo(h) : h;
    // The fields are name, imageWidth, imageHeight, width, height, mipmap, freed.
    textures[texture] = {size != 0 ? "<memory>" : name, w, h, tw, th, mipmap, false};
    return texture;
}

HTEXTURE FakeEngine::Texture_Create(const uint8_t* rgba, int width, int height)
{
    calls.push_back("TextureCreate " + std::to_string(width) + "x" + std::to_string(height));
    if (!rgba || width < 1 || height < 1)
        return 0;
    HTEXTURE texture = nextHandle++;
    Texture& made = textures[texture];
    made = {"<pixels>", width, height, width, height, false, false};
    made.pixels.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return texture;
}

void FakeEngine::Texture_Free(HTEXTURE texture)
{
    auto it = textures.find(texture);
    // A freed texture stays in the map, marked, so tests can see that it was given back and size
    // queries still answer.
    if (it != textures.end())
        it->second.freed = true;
}

int FakeEngine::Texture_GetWidth(HTEXTURE texture, bool imageSize)
{
    auto it = textures.find(texture);
    if (it == textures.end())
        return 0;
    // imageSize picks the loaded image's width; otherwise the possibly padded texture width.
    return imageSize ? it->second.imageWidth : it->second.width;
}

int FakeEngine::Texture_GetHeight(HTEXTURE texture, bool imageSize)
{
    auto it = textures.find(texture);
    if (it == textures.end())
        return 0;
    return imageSize ? it->second.imageHeight : it->second.height;
}

std::vector<std::string> FakeEngine::Input_GetDroppedFiles()
{
    std::vector<std::string> paths;
    // Swapping empties droppedFiles, so each dropped path is handed out once.
    paths.swap(droppedFiles);
    return paths;
}
