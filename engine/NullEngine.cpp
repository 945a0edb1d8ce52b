/*
 * Implements the empty engine: each method ignores its inputs and returns the value meaning
 * nothing is there, writing only through the output pointers it is given.
 */
#include "engine/NullEngine.h"

bool NullEngine::System_Initiate()
{
    return true;
}

void NullEngine::System_Shutdown() {}

// Returns at once without a frame; the callbacks passed to System_SetState are dropped anyway, so
// none ever runs.
bool NullEngine::System_Start()
{
    return true;
}

const char* NullEngine::System_GetErrorMessage()
{
    return "";
}

void NullEngine::System_Log(const char*, ...) {}

void NullEngine::System_SetState(gfxFuncState, gfxCallback) {}

void NullEngine::System_SetState(gfxStringState, const char*) {}

void NullEngine::System_SetState(gfxIntState, int) {}

void NullEngine::System_SetState(gfxBoolState, bool) {}

// Same as the interface's answer where no box can be shown, so a yes/no question is never taken as
// yes.
int NullEngine::System_MessageBox(const char*, const char*, int)
{
    return ANSWER_NO;
}

// Both pointers are written without a null check, so they must be valid; Resource_Load's size, by
// contrast, may be null.
void NullEngine::System_GetDesktopSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
}

bool NullEngine::System_SetClipboard(const char*)
{
    return false;
}

std::string NullEngine::System_GetClipboard()
{
    return {};
}

void* NullEngine::Resource_Load(const char*, uint32_t* size)
{
    if (size)
        *size = 0;
    return nullptr;
}

void NullEngine::Resource_Free(void*) {}

bool NullEngine::Resource_AttachPack(const char*, const char*)
{
    return false;
}

std::vector<gfxFileEntry> NullEngine::Resource_FindFiles(const char*, bool* failed)
{
    // Reset to false: finding nothing here counts as a missing folder, which is no failure.
    if (failed)
        *failed = false;
    return {};
}

// Frame logic reading the delta through FrameInput::Read sees no time pass.
float NullEngine::Timer_GetDelta()
{
    return 0;
}

// False: the render handler must draw each frame, as for an engine that keeps no screen.
bool NullEngine::System_KeepScreen(float)
{
    return false;
}

HEFFECT NullEngine::Effect_Load(const char*, uint32_t)
{
    return 0;
}

HCHANNEL NullEngine::Effect_PlayEx(HEFFECT, int, int, float, bool)
{
    return 0;
}

bool NullEngine::Channel_IsPlaying(HCHANNEL)
{
    return false;
}

void NullEngine::Channel_Stop(HCHANNEL) {}

// Both coordinates are written unchecked; FrameInput::Read passes its own fields.
void NullEngine::Input_GetMousePos(float* x, float* y)
{
    *x = 0;
    *y = 0;
}

int NullEngine::Input_GetMouseWheel()
{
    return 0;
}

bool NullEngine::Input_IsMouseOver()
{
    return false;
}

bool NullEngine::Input_GetKeyState(int)
{
    return false;
}

bool NullEngine::Gfx_BeginScene(HTARGET)
{
    return false;
}

void NullEngine::Gfx_EndScene() {}

void NullEngine::Gfx_Clear(uint32_t) {}

void NullEngine::Gfx_RenderQuad(const gfxQuad*) {}

void NullEngine::Gfx_RenderParts(const gfxPart*, int32_t, const gfxPartStyle*) {}

void NullEngine::Gfx_CopyTarget(HTARGET, int, int) {}

void NullEngine::Gfx_RenderTone(HTARGET, const gfxTone*) {}

void NullEngine::Gfx_SetClipping(int, int, int, int) {}

void NullEngine::Gfx_SetTransform(float, float, float, float, float, float, float) {}

std::string NullEngine::Gfx_GetRenderer()
{
    return {};
}

HTARGET NullEngine::Target_Create(int, int, bool)
{
    return 0;
}

HTARGET NullEngine::Target_CreateFloat(int, int)
{
    return 0;
}

void NullEngine::Target_Free(HTARGET) {}

HTEXTURE NullEngine::Target_GetTexture(HTARGET)
{
    return 0;
}

bool NullEngine::Target_ReadPixels(HTARGET, std::vector<uint8_t>*, int*, int*)
{
    return false;
}

void NullEngine::Target_WriteRows(HTARGET, int, int, const uint8_t*) {}

bool NullEngine::Target_ReadLevels(HTARGET, int, std::vector<float>*, int*, int*)
{
    return false;
}

HTEXTURE NullEngine::Texture_Load(const char*, uint32_t, bool)
{
    return 0;
}

void NullEngine::Texture_Free(HTEXTURE) {}

int NullEngine::Texture_GetWidth(HTEXTURE, bool)
{
    return 0;
}

int NullEngine::Texture_GetHeight(HTEXTURE, bool)
{
    return 0;
}

bool NullEngine::Texture_ReadPixels(HTEXTURE, std::vector<uint8_t>*, int*, int*)
{
    return false;
}

// Nothing is deleted, so a NullEngine may live on the stack or as a member and outlast its last
// Release.
void NullEngine::OnLastRelease() {}

// Handle 0 is the interface's result for a texture that cannot be made.
HTEXTURE NullEngine::Texture_Create(const uint8_t*, int, int)
{
    return 0;
}
