/*
 * Lets composing run without a display by standing in as an Engine with no window, sound or input.
 * Starting reports success, but packs, resources, effects, textures, targets and scenes all report
 * failure, an empty result or a zero handle, so nothing is loaded or drawn. The only state is
 * tabHeld, which the owner sets and Input_GetKeyState reads.
 */
#pragma once

#include "platform/Engine.h"

// An engine without window, sound or input, for composing without a display: every
// operation does nothing and reports success or emptiness. The Tab key can be held on
// its behalf, so that the generation step begins generations past its automatic limit.
class NullEngine : public Engine {
public:
    // Set by whoever owns the engine; while it is true, Input_GetKeyState reports KEY_TAB as down,
    // and every other key is always up.
    bool tabHeld = false;

    bool System_Initiate() override { return true; }
    void System_Shutdown() override {}
    bool System_Start() override { return true; }
    const char* System_GetErrorMessage() override { return ""; }
    void System_Log(const char*, ...) override {}
    void System_SetState(gfxFuncState, gfxCallback) override {}
    void System_SetState(gfxStringState, const char*) override {}
    void System_SetState(gfxIntState, int) override {}
    void System_SetState(gfxBoolState, bool) override {}
    // Every message box is answered ANSWER_NO without showing anything.
    int System_MessageBox(const char*, const char*, int) override { return ANSWER_NO; }
    // A 960 x 960 window at scale 1.0, as on any desktop of 1080 lines or more.
    void System_GetDesktopSize(int* width, int* height) override
    {
        *width = 1920;
        *height = 1080;
    }
    bool System_SetClipboard(const char*) override { return false; }
    std::string System_GetClipboard() override { return {}; }

    // Every resource looks missing: the size is zeroed when a pointer is given, and null is
    // returned.
    void* Resource_Load(const char*, uint32_t* size) override
    {
        if (size)
            *size = 0;
        return nullptr;
    }
    void Resource_Free(void*) override {}
    bool Resource_AttachPack(const char*, const char*) override { return false; }
    std::vector<gfxFileEntry> Resource_FindFiles(const char*) override { return {}; }

    // A fixed 0.02 s per frame, that is 50 frames per second, so timed steps advance the same on
    // every run whatever the real time.
    float Timer_GetDelta() override { return 0.02f; }

    HEFFECT Effect_Load(const char*, uint32_t) override { return 0; }
    HCHANNEL Effect_PlayEx(HEFFECT, int, int, float, bool) override { return 0; }
    bool Channel_IsPlaying(HCHANNEL) override { return false; }
    void Channel_Stop(HCHANNEL) override {}

    // Both pointers are written, so neither may be null; the mouse stays at the origin.
    void Input_GetMousePos(float* x, float* y) override { *x = *y = 0; }
    int Input_GetMouseWheel() override { return 0; }
    bool Input_IsMouseOver() override { return false; }
    bool Input_GetKeyState(int key) override { return key == KEY_TAB && tabHeld; }

    bool Gfx_BeginScene(HTARGET) override { return false; }
    void Gfx_EndScene() override {}
    void Gfx_Clear(uint32_t) override {}
    void Gfx_RenderQuad(const gfxQuad*) override {}
    void Gfx_SetClipping(int, int, int, int) override {}
    void Gfx_SetTransform(float, float, float, float, float, float, float) override {}

    HTARGET Target_Create(int, int, bool) override { return 0; }
    void Target_Free(HTARGET) override {}
    HTEXTURE Target_GetTexture(HTARGET) override { return 0; }
    // Reading back fails and leaves the buffer and both sizes untouched.
    bool Target_ReadPixels(HTARGET, std::vector<uint8_t>*, int*, int*) override { return false; }

    HTEXTURE Texture_Load(const char*, uint32_t, bool) override { return 0; }
    void Texture_Free(HTEXTURE) override {}
    int Texture_GetWidth(HTEXTURE, bool) override { return 0; }
    int Texture_GetHeight(HTEXTURE, bool) override { return 0; }

protected:
    void OnLastRelease() override {}
};
