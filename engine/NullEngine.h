#pragma once

#include "engine/Engine.h"

// An engine with nothing behind it: no window, no desktop, no files, no sound, no
// input, nothing drawn. Every operation does nothing and answers as an empty world
// would: starting succeeds and the frame loop returns at once without a frame; the
// error message is empty; a message box answers ANSWER_NO, as where none can be
// shown; the desktop measures 0 x 0; no file loads (null, size 0) and no pack
// attaches; a search finds nothing; the frame delta is 0; effects, channels,
// targets and textures are handle 0 and measure 0; the mouse rests at (0, 0)
// outside the window, the wheel stands still and every key is up; no scene begins
// and no pixels are read or written; the screen is never kept, and nothing draws (no
// renderer). Giving back the last reference does nothing: the owner
// keeps the engine. A derived engine overrides only what it records or scripts;
// one that loads resources overrides Resource_Load and Resource_Free together.
class NullEngine : public Engine {
public:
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
    bool System_KeepScreen(float dueSeconds) override;

    HEFFECT Effect_Load(const char* name, uint32_t size) override;
    HCHANNEL Effect_PlayEx(HEFFECT effect, int volume, int pan, float pitch, bool loop) override;
    bool Channel_IsPlaying(HCHANNEL channel) override;
    void Channel_Stop(HCHANNEL channel) override;

    void Input_GetMousePos(float* x, float* y) override;
    int Input_GetMouseWheel() override;
    bool Input_IsMouseOver() override;
    bool Input_GetKeyState(int key) override;

    bool Gfx_BeginScene(HTARGET target) override;
    void Gfx_EndScene() override;
    void Gfx_Clear(uint32_t color) override;
    void Gfx_RenderQuad(const gfxQuad* quad) override;
    void Gfx_RenderParts(const gfxPart* parts, int32_t count, const gfxPartStyle* style) override;
    void Gfx_CopyTarget(HTARGET target, int x, int y) override;
    void Gfx_RenderTone(HTARGET target, const gfxTone* tone) override;
    void Gfx_SetClipping(int x, int y, int w, int h) override;
    void Gfx_SetTransform(float x, float y, float dx, float dy, float rot, float hscale, float vscale) override;
    std::string Gfx_GetRenderer() override;

    HTARGET Target_Create(int width, int height, bool zbuffer) override;
    HTARGET Target_CreateFloat(int width, int height) override;
    void Target_Free(HTARGET target) override;
    HTEXTURE Target_GetTexture(HTARGET target) override;
    bool Target_ReadPixels(HTARGET target, std::vector<uint8_t>* rgba, int* width, int* height) override;
    void Target_WriteRows(HTARGET target, int firstRow, int rowCount, const uint8_t* rgba) override;
    bool Target_ReadLevels(HTARGET target, int block, std::vector<float>* levels, int* width, int* height) override;

    HTEXTURE Texture_Load(const char* name, uint32_t size, bool mipmap) override;
    void Texture_Free(HTEXTURE texture) override;
    int Texture_GetWidth(HTEXTURE texture, bool imageSize) override;
    int Texture_GetHeight(HTEXTURE texture, bool imageSize) override;
    bool Texture_ReadPixels(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height) override;
    HTEXTURE Texture_Create(const uint8_t* rgba, int width, int height) override;

protected:
    void OnLastRelease() override;
};
