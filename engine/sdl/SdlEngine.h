#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/files/EngineFiles.h"

class GlCanvas;
class SdlInput;
class SdlWindow;
class SoundBank;

// The real engine on SDL2, OpenGL 3.3 core, SDL2_mixer and PhysicsFS. It deletes
// itself when its last reference is given back.
Engine* CreateSdlEngine();

// The engine behind CreateSdlEngine, a composition of parts that each do one job:
// SdlWindow (window, GL context, message boxes), FramePacer (the frame loop's timing),
// SdlInput (keys, mouse, wheel), GlCanvas (textures, render targets, scenes),
// EngineFiles (files and log) and SoundBank (sound). Textures are kept premultiplied by
// alpha, and so are render targets: drawing a target's texture with alpha blending
// reproduces its pixels exactly. Target_ReadPixels returns those premultiplied pixels.
class SdlEngine : public Engine {
public:
    SdlEngine();
    ~SdlEngine() override;

    bool System_Initiate() override;
    void System_Shutdown() override;
    bool System_Start() override;
    const char* System_GetErrorMessage() override;
    void System_Log(const char* format, ...) override;
    void System_SetState(gfxFuncState state, gfxCallback value) override;
    void System_SetState(gfxStringState state, const char* value) override;
    void System_SetState(gfxIntState state, int value) override;
    void System_SetState(gfxBoolState state, bool value) override;
    int System_MessageBox(const char* text, const char* caption, int style) override;
    void System_GetDesktopSize(int* width, int* height) override;
    bool System_SetClipboard(const char* text) override;
    std::string System_GetClipboard() override;

    void* Resource_Load(const char* name, uint32_t* size) override;
    void Resource_Free(void* data) override;
    bool Resource_AttachPack(const char* pack, const char* password) override;
    std::vector<gfxFileEntry> Resource_FindFiles(const char* pattern, bool* failed = nullptr) override;

    float Timer_GetDelta() override;
    // Kept while the window has been presented since it was last shown, exposed or
    // resized; the frame loop then waits for an event (at most a second).
    bool System_KeepScreen(float dueSeconds) override;

    // A nonzero size means name points at that many bytes of sound file in memory.
    HEFFECT Effect_Load(const char* name, uint32_t size) override;
    HCHANNEL Effect_PlayEx(HEFFECT effect, int volume, int pan, float pitch, bool loop) override;
    bool Channel_IsPlaying(HCHANNEL channel) override;
    void Channel_Stop(HCHANNEL channel) override;

    void Input_GetMousePos(float* x, float* y) override;
    int Input_GetMouseWheel() override;
    bool Input_IsMouseOver() override;
    bool Input_GetKeyState(int key) override;
    std::vector<std::string> Input_GetDroppedFiles() override;

    bool Gfx_BeginScene(HTARGET target) override;
    void Gfx_EndScene() override;
    void Gfx_Clear(uint32_t color) override;
    void Gfx_RenderQuad(const gfxQuad* quad) override;
    void Gfx_RenderParts(const gfxPart* parts, int32_t count, const gfxPartStyle* style) override;
    void Gfx_CopyTarget(HTARGET target, int x, int y) override;
    // For measurements: while on, drawing goes through every step up to rasterisation
    // and fills no pixel (GL_RASTERIZER_DISCARD), clears included.
    void DiscardRasterization(bool discard);
    // For measurements: seconds spent in GL calls while drawing runs of parts (uploads,
    // draws and the waits for them) since the engine started.
    double PartsGlSeconds() const;
    void Gfx_RenderTone(HTARGET target, const gfxTone* tone) override;
    void Gfx_SetClipping(int x, int y, int w, int h) override;
    void Gfx_SetTransform(float x, float y, float dx, float dy, float rot, float hscale, float vscale) override;
    std::string Gfx_GetRenderer() override;

    HTARGET Target_Create(int width, int height, bool zbuffer) override;
    HTARGET Target_CreateFloat(int width, int height) override;
    void Target_Free(HTARGET target) override;
    HTEXTURE Target_GetTexture(HTARGET target) override;
    // Target 0 reads the screen's back buffer.
    bool Target_ReadPixels(HTARGET target, std::vector<uint8_t>* rgba, int* width, int* height) override;
    void Target_WriteRows(HTARGET target, int firstRow, int rowCount, const uint8_t* rgba) override;
    bool Target_ReadLevels(HTARGET target, int block, std::vector<float>* levels, int* width, int* height) override;

    // A nonzero size means name points at that many bytes of image file in memory.
    HTEXTURE Texture_Load(const char* name, uint32_t size, bool mipmap) override;
    void Texture_Free(HTEXTURE texture) override;
    int Texture_GetWidth(HTEXTURE texture, bool imageSize) override;
    int Texture_GetHeight(HTEXTURE texture, bool imageSize) override;
    bool Texture_ReadPixels(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height) override;
    HTEXTURE Texture_Create(const uint8_t* rgba, int width, int height) override;

    // The input step of every frame: drains SDL's event queue into the key, mouse
    // and wheel state the Input_ operations report until the next call. False when
    // the user asked to close the window.
    bool PumpEvents();
    // Queues a key or button (virtual-key code) event, or wheel motion, as the
    // system would; the next PumpEvents sees it.
    void PushKeyEvent(int key, bool down);
    void PushWheelEvent(int steps);
    // Queues a file dropped onto the window, as the window system would.
    void PushDropEvent(const char* path);
    // Queues the request to close the window that the window system sends.
    void PushQuitEvent();
    // GL draw calls issued so far (for checks that quads are batched).
    uint64_t DrawCalls() const;
    // Frames presented so far, and frames whose screen was kept instead.
    uint64_t FramesPresented() const { return framesPresented; }
    uint64_t FramesKept() const { return framesKept; }

protected:
    void OnLastRelease() override;

private:
    bool Fail(const std::string& message);

    gfxCallback frameFunc = nullptr;
    gfxCallback renderFunc = nullptr;
    int framesPerSecond = 0;
    float delta = 0;
    std::string errorMessage;
    // The window shows what was last presented: nothing has hidden or resized it since.
    bool screenShown = false;
    // This frame keeps the screen: wait for an event, or for keepSeconds when above 0.
    bool keepScreen = false;
    float keepSeconds = 0;
    uint64_t framesPresented = 0;
    uint64_t framesKept = 0;

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlInput> input;
    std::unique_ptr<GlCanvas> canvas;
    EngineFiles files;
    std::unique_ptr<SoundBank> sounds;
};
