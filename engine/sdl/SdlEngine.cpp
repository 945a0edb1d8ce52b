/*
 * Implements the engine interface by passing each call to one of its parts: the window, the input
 * reader, the GL canvas, the file store and the sound bank. System_Initiate opens the window, then
 * its GL context, then the canvas. System_Start then runs the frame loop: each frame pumps input,
 * calls the frame callback and then the render callback, and presents only when the canvas reports
 * drawing on the screen. The screenShown and keepScreen flags link that loop to System_KeepScreen,
 * so an idle program can sleep until an event instead of redrawing.
 */
#include "engine/sdl/SdlEngine.h"

#include <SDL.h>
#include <cstdarg>

#include "engine/sdl/FramePacer.h"
#include "engine/sdl/GlCanvas.h"
#include "engine/files/ImageDecoder.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/SoundBank.h"

namespace {

// The window's icon, among the program's files in the working or the data folder.
constexpr const char* kWindowIcon = "vornaly-icon.png";

} // namespace

Engine* CreateSdlEngine()
{
    // The caller gets the object that OnLastRelease later deletes, so it has to live on the heap
    // as created here.
    return new SdlEngine();
}

SdlEngine::SdlEngine()
    : window(std::make_unique<SdlWindow>()), input(std::make_unique<SdlInput>()), canvas(std::make_unique<GlCanvas>()),
      sounds(std::make_unique<SoundBank>())
{
    // Files open at construction, so resources and the log work even when System_Initiate is never
    // called or fails.
    files.Open();
}

SdlEngine::~SdlEngine()
{
    // Shutdown runs here even if the caller already ran it; window->Close skips null handles.
    // SDL_Quit comes after the window and sound bank are released.
    System_Shutdown();
    sounds.reset();
    files.Close();
    window.reset();
    SDL_Quit();
}

void SdlEngine::OnLastRelease()
{
    delete this;
}

bool SdlEngine::Fail(const std::string& message)
{
    // Stores the message for System_GetErrorMessage and logs it, returning false so failing paths
    // can end with return Fail(...).
    errorMessage = message;
    System_Log("%s", message.c_str());
    return false;
}

// ---- system ----

bool SdlEngine::System_Initiate()
{
    // An open window means an earlier call succeeded, so calling again does nothing and reports
    // success.
    if (window->Handle())
        return true;
    // The icon is read before the window exists; SetIcon keeps the pixels and Open shows them. A
    // missing or undecodable icon is skipped without an error.
    std::vector<uint8_t> iconFile;
    ImageDecoder::Image icon;
    if (files.LoadBytes(kWindowIcon, 0, &iconFile) && ImageDecoder::Decode(iconFile, &icon))
        window->SetIcon(icon.rgba, icon.width, icon.height);
    std::string error;
    if (!window->Open(&error))
        return Fail(error);
    // On a context or canvas failure the half-built window is torn down, so a later
    // System_Initiate starts over instead of finding a window handle and returning true.
    if (!window->CreateContext(&error) || !canvas->Open(window->Handle(), &error)) {
        System_Shutdown();
        return Fail(error);
    }
    input->Reset(window->Handle());
    return true;
}

void SdlEngine::System_Shutdown()
{
    if (window->HasContext()) {
        window->MakeCurrent();
        canvas->Close();
    }
    window->Close();
    sounds->Close();
}

bool SdlEngine::System_Start()
{
    if (!window->Handle()) {
        errorMessage = "System_Initiate has not succeeded.";
        return false;
    }
    FramePacer pacer(framesPerSecond);
    for (;;) {
        // delta is set before the callbacks, so Timer_GetDelta during this frame reports the
        // pacer's measured time.
        delta = pacer.NextFrame();
        if (!PumpEvents())
            break;
        canvas->BeginFrame();
        // Cleared every frame, so the wait below happens only in frames whose callbacks called
        // System_KeepScreen.
        keepScreen = false;
        // A frame callback returning true stops the loop before the render callback runs.
        if (frameFunc && frameFunc())
            break;
        if (renderFunc)
            renderFunc();
        // Frames that drew nothing on the screen are not swapped and the previous image stays;
        // only a swap sets screenShown.
        if (canvas->ScreenDrawn()) {
            window->Swap();
            screenShown = true;
            ++framesPresented;
        }
        if (keepScreen) {
            ++framesKept;
            SdlInput::WaitForEvent(keepSeconds);
        }
    }
    return true;
}

const char* SdlEngine::System_GetErrorMessage()
{
    return errorMessage.c_str();
}

void SdlEngine::System_Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineFiles::LogV(format, args);
    va_end(args);
}

void SdlEngine::System_SetState(gfxFuncState state, gfxCallback value)
{
    if (state == STATE_FRAMEFUNC)
        frameFunc = value;
    else if (state == STATE_RENDERFUNC)
        renderFunc = value;
}

void SdlEngine::System_SetState(gfxStringState state, const char* value)
{
    if (state == STATE_TITLE)
        window->SetTitle(value);
}

void SdlEngine::System_SetState(gfxIntState state, int value)
{
    // Size and window mode are only stored, so they take effect at the next Open; the frame rate
    // is read when System_Start builds its pacer.
    if (state == STATE_SCREENWIDTH)
        window->SetWidth(value);
    else if (state == STATE_SCREENHEIGHT)
        window->SetHeight(value);
    else if (state == STATE_FPS)
        framesPerSecond = value;
}

// Only the window mode matters here. The pointer stays visible whatever
// STATE_HIDEMOUSE says: the program draws no pointer of its own, and the user
// zooms and pans with the mouse.
void SdlEngine::System_SetState(gfxBoolState state, bool value)
{
    if (state == STATE_WINDOWED)
        window->SetWindowed(value);
}

int SdlEngine::System_MessageBox(const char* text, const char* caption, int style)
{
    std::string error;
    int answer = window->MessageBox(text, caption, style, &error);
    if (!error.empty())
        System_Log("%s", error.c_str());
    return answer;
}

bool SdlEngine::System_SetClipboard(const char* text)
{
    // OpenVideo may start SDL's video system with no window, since the clipboard needs it; a null
    // text sets an empty clipboard.
    if (!window->OpenVideo() || SDL_SetClipboardText(text ? text : "") != 0) {
        System_Log("Can't set the clipboard: %s", SDL_GetError());
        return false;
    }
    return true;
}

std::string SdlEngine::System_GetClipboard()
{
    if (!window->OpenVideo())
        return {};
    // SDL gives an empty text, never null, when the clipboard holds no text.
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void SdlEngine::System_GetDesktopSize(int* width, int* height)
{
    window->DesktopSize(width, height);
}

// ---- resources ----

void* SdlEngine::Resource_Load(const char* name, uint32_t* size)
{
    return files.Load(name, size);
}

void SdlEngine::Resource_Free(void* data)
{
    EngineFiles::Free(data);
}

bool SdlEngine::Resource_AttachPack(const char* pack, const char*)
{
    return files.AttachPack(pack);
}

std::vector<gfxFileEntry> SdlEngine::Resource_FindFiles(const char* pattern, bool* failed)
{
    return files.FindFiles(pattern, failed);
}

float SdlEngine::Timer_GetDelta()
{
    return delta;
}

bool SdlEngine::System_KeepScreen(float dueSeconds)
{
    // screenShown is set by a swap and cleared when PumpEvents sees the window shown, exposed or
    // resized, so after those the caller must draw again before keeping.
    if (!screenShown || !window->VideoOpen())
        return false;
    keepScreen = true;
    // 0 or below waits for an event for up to a second; 0.25 waits at most 250 ms.
    keepSeconds = dueSeconds;
    return true;
}

// ---- sound ----

HEFFECT SdlEngine::Effect_Load(const char* name, uint32_t size)
{
    std::vector<uint8_t> bytes;
    if (!files.LoadBytes(name, size, &bytes))
        return 0;
    return sounds->Load(bytes);
}

HCHANNEL SdlEngine::Effect_PlayEx(HEFFECT effect, int volume, int pan, float, bool loop)
{
    return sounds->Play(effect, volume, pan, loop);
}

bool SdlEngine::Channel_IsPlaying(HCHANNEL channel)
{
    return sounds->IsPlaying(channel);
}

void SdlEngine::Channel_Stop(HCHANNEL channel)
{
    sounds->Stop(channel);
}

// ---- input ----

bool SdlEngine::PumpEvents()
{
    // Without a video system the queue is left alone and the frame sees no new presses or wheel
    // motion.
    const bool open = input->Pump(window->VideoOpen());
    if (input->ScreenLost())
        screenShown = false;
    return open;
}

void SdlEngine::PushKeyEvent(int key, bool down)
{
    if (window->VideoOpen())
        input->PushKeyEvent(key, down, window->Id());
}

void SdlEngine::PushWheelEvent(int steps)
{
    if (window->VideoOpen())
        SdlInput::PushWheelEvent(steps, window->Id());
}

void SdlEngine::PushDropEvent(const char* path)
{
    if (window->VideoOpen())
        SdlInput::PushDropEvent(path, window->Id());
}

void SdlEngine::PushQuitEvent()
{
    if (window->VideoOpen())
        SdlInput::PushQuitEvent();
}

void SdlEngine::Input_GetMousePos(float* x, float* y)
{
    input->MousePosition(x, y);
}

int SdlEngine::Input_GetMouseWheel()
{
    return input->Wheel();
}

bool SdlEngine::Input_IsMouseOver()
{
    return input->MouseOver();
}

bool SdlEngine::Input_GetKeyState(int key)
{
    return input->KeyHeld(key);
}

std::vector<std::string> SdlEngine::Input_GetDroppedFiles()
{
    return input->Dropped();
}

uint64_t SdlEngine::DrawCalls() const
{
    return canvas->DrawCalls();
}

// ---- drawing ----

bool SdlEngine::Gfx_BeginScene(HTARGET target)
{
    return canvas->BeginScene(target);
}

void SdlEngine::Gfx_EndScene()
{
    canvas->EndScene();
}

void SdlEngine::Gfx_Clear(uint32_t color)
{
    canvas->Clear(color);
}

void SdlEngine::Gfx_RenderQuad(const gfxQuad* quad)
{
    canvas->RenderQuad(quad);
}

void SdlEngine::Gfx_RenderParts(const gfxPart* parts, int32_t count, const gfxPartStyle* style)
{
    canvas->RenderParts(parts, count, style);
}

double SdlEngine::PartsGlSeconds() const
{
    return canvas->PartsGlSeconds();
}

void SdlEngine::Gfx_CopyTarget(HTARGET target, int x, int y)
{
    canvas->CopyTarget(target, x, y);
}

void SdlEngine::Gfx_RenderTone(HTARGET target, const gfxTone* tone)
{
    canvas->RenderTone(target, tone);
}

void SdlEngine::DiscardRasterization(bool discard)
{
    canvas->DiscardRasterization(discard);
}

void SdlEngine::Gfx_SetClipping(int x, int y, int w, int h)
{
    canvas->SetClipping(x, y, w, h);
}

void SdlEngine::Gfx_SetTransform(float x, float y, float dx, float dy, float rot, float hscale, float vscale)
{
    canvas->SetTransform(x, y, dx, dy, rot, hscale, vscale);
}

std::string SdlEngine::Gfx_GetRenderer()
{
    return canvas->Renderer();
}

HTARGET SdlEngine::Target_Create(int width, int height, bool)
{
    return canvas->CreateTarget(width, height);
}

HTARGET SdlEngine::Target_CreateFloat(int width, int height)
{
    return canvas->CreateTarget(width, height, true);
}

void SdlEngine::Target_Free(HTARGET target)
{
    canvas->FreeTarget(target);
}

HTEXTURE SdlEngine::Target_GetTexture(HTARGET target)
{
    return canvas->TargetTexture(target);
}

bool SdlEngine::Target_ReadPixels(HTARGET target, std::vector<uint8_t>* rgba, int* width, int* height)
{
    return canvas->ReadPixels(target, rgba, width, height);
}

void SdlEngine::Target_WriteRows(HTARGET target, int firstRow, int rowCount, const uint8_t* rgba)
{
    canvas->WriteRows(target, firstRow, rowCount, rgba);
}

bool SdlEngine::Texture_ReadPixels(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height)
{
    return canvas->ReadTexture(texture, rgba, width, height);
}

bool SdlEngine::Target_ReadLevels(HTARGET target, int block, std::vector<float>* levels, int* width, int* height)
{
    return canvas->ReadLevels(target, block, levels, width, height);
}

HTEXTURE SdlEngine::Texture_Load(const char* name, uint32_t size, bool mipmap)
{
    std::vector<uint8_t> bytes;
    // Textures need the canvas's GL context, so this gives 0 before System_Initiate succeeds, as
    // it does when the bytes can't be read.
    if (!canvas->IsOpen() || !files.LoadBytes(name, size, &bytes))
        return 0;
    return canvas->LoadTexture(bytes, mipmap);
}

HTEXTURE SdlEngine::Texture_Create(const uint8_t* rgba, int width, int height)
{
    // rgba must hold width*height*4 bytes: 2 by 3 pixels copies 24. The product is taken in size_t
    // so large sizes don't overflow int.
    if (!rgba || width < 1 || height < 1)
        return 0;
    ImageDecoder::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return canvas->MakeTexture(std::move(image), false);
}

void SdlEngine::Texture_Free(HTEXTURE texture)
{
    canvas->FreeTexture(texture);
}

int SdlEngine::Texture_GetWidth(HTEXTURE texture, bool)
{
    return canvas->TextureWidth(texture);
}

int SdlEngine::Texture_GetHeight(HTEXTURE texture, bool)
{
    return canvas->TextureHeight(texture);
}
