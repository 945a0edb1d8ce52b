#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interface version that gfxCreate accepts.
constexpr int GFX_VERSION = 0x160;

// Engine handles; 0 means none.
using HTEXTURE = uint32_t;
using HTARGET = uint32_t;
using HEFFECT = uint32_t;
using HCHANNEL = uint32_t;

// Blend modes of a quad.
constexpr int BLEND_ADDITIVE = 0;
constexpr int BLEND_ALPHA = 2;

// Key codes (Windows virtual-key codes).
constexpr int KEY_LBUTTON = 1;
constexpr int KEY_RBUTTON = 2;
constexpr int KEY_MBUTTON = 4;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_SHIFT = 16;
constexpr int KEY_CTRL = 17;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_PAGEUP = 33;
constexpr int KEY_PAGEDOWN = 34;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_A = 65;
constexpr int KEY_B = 66;
constexpr int KEY_C = 67;
constexpr int KEY_F = 70;
constexpr int KEY_G = 71;
constexpr int KEY_I = 73;
constexpr int KEY_L = 76;
constexpr int KEY_N = 78;
constexpr int KEY_S = 83;
constexpr int KEY_T = 84;
constexpr int KEY_V = 86;
constexpr int KEY_X = 88;

// One vertex: position in pixels (y down), depth, ARGB colour, texture coordinates 0..1.
struct gfxVertex {
    float x, y;
    float z;
    uint32_t col;
    float tx, ty;
};

// Corners top-left, top-right, bottom-right, bottom-left; texture; blend mode.
struct gfxQuad {
    gfxVertex v[4];
    HTEXTURE tex;
    int32_t blend;
};

// One placed picture of a run of parts, 24 bytes: the picture's position in the run's
// list of pictures, the position in units, the angle in radians, the scale, and the
// palette index (0..255).
struct gfxPart {
    int32_t picture;
    float x, y;
    float angle;
    float scale;
    int32_t color;
};

// A picture that parts are drawn with: its texture (0: plain white), the rectangle of
// the texture it shows (0..1), its size in pixels at scale 1, the point placed at a
// part's position and turned and scaled about, and its blend mode.
struct gfxPicture {
    HTEXTURE tex;
    float tx1, ty1, tx2, ty2;
    float width, height;
    float hotX, hotY;
    int32_t blend;
};

// What a run of parts is drawn with: the pictures that parts name, 256 ARGB colours
// that parts' colours index, the point added to every part's position, and the part
// scale that multiplies every part's scale. firstNumber numbers the run's first part
// (the others follow): parts under a pixel take the thresholds that round their faint
// colours from their numbers, so that the same parts come out the same in any runs.
struct gfxPartStyle {
    const gfxPicture* pictures;
    int32_t pictureCount;
    const uint32_t* palette;
    float originX, originY;
    float partScale;
    int32_t firstNumber;
    // The pictures the parts use, or more: bit p for picture p below 63. 0, or bit 63
    // set, when not known: the engine then finds them in the parts.
    uint64_t usedPictures = 0;
};

// The tone curve that shows a float target's light in 8 bits (engine/ToneCurve.h):
// each pixel's largest channel v becomes t = log(1 + steepness s) / log(1 + steepness
// white) with s = v * brightness (s / white when steepness is 0), times top, clamped
// to 1, then t^(1 / gamma); the three channels are scaled by t / v alike.
struct gfxTone {
    float brightness = 1;
    float white = 1;
    float steepness = 0;
    float gamma = 1;
    float top = 1;
};

using gfxCallback = bool (*)();

// State ids, grouped by the type of value they take.
enum gfxFuncState { STATE_FRAMEFUNC = 1, STATE_RENDERFUNC = 2 };
enum gfxStringState { STATE_TITLE = 7 };
enum gfxIntState { STATE_SCREENWIDTH = 8, STATE_SCREENHEIGHT = 9, STATE_SCREENBPP = 10, STATE_FPS = 23 };
enum gfxBoolState {
    STATE_WINDOWED = 11,
    STATE_ZBUFFER = 12,
    STATE_TEXTUREFILTER = 13,
    STATE_USESOUND = 18,
    STATE_HIDEMOUSE = 24,
    STATE_SHOWSPLASH = 25,
};

// Message box styles and answers.
constexpr int MB_BUTTONS_OK = 0;
constexpr int MB_BUTTONS_YESNO = 4;
constexpr int MB_ICON_ERROR = 0x10;
constexpr int MB_SYSTEM_MODAL = 0x1000;
constexpr int ANSWER_OK = 1;
constexpr int ANSWER_YES = 6;
constexpr int ANSWER_NO = 7;

// One entry of a file search.
struct gfxFileEntry {
    std::string name;
    bool isDirectory;
};

// The engine: window, frame loop, drawing, input, timing, sound and resources.
// Reference counted: gfxCreate takes a reference, Release gives it back, and the
// engine lives while any reference does.
class Engine {
public:
    virtual ~Engine() = default;

    void AddRef() { ++refs; }
    void Release();
    int RefCount() const { return refs; }

    virtual bool System_Initiate() = 0;
    virtual void System_Shutdown() = 0;
    // Runs the frame loop until the frame function returns true or the window closes.
    virtual bool System_Start() = 0;
    virtual const char* System_GetErrorMessage() = 0;
    virtual void System_Log(const char* format, ...) = 0;
    virtual void System_SetState(gfxFuncState state, gfxCallback value) = 0;
    virtual void System_SetState(gfxStringState state, const char* value) = 0;
    virtual void System_SetState(gfxIntState state, int value) = 0;
    virtual void System_SetState(gfxBoolState state, bool value) = 0;
    // A modal message box; returns ANSWER_*. Where none can be shown: ANSWER_NO.
    virtual int System_MessageBox(const char* text, const char* caption, int style) = 0;
    virtual void System_GetDesktopSize(int* width, int* height) = 0;
    // The system clipboard's text, UTF-8. False (or an empty text) where there is none.
    virtual bool System_SetClipboard(const char* text) = 0;
    virtual std::string System_GetClipboard() = 0;

    // File bytes by name (backslashes allowed): packs in attach order, then the
    // working folder, then the program's data folder. Null if absent; give the bytes
    // back with Resource_Free.
    virtual void* Resource_Load(const char* name, uint32_t* size) = 0;
    virtual void Resource_Free(void* data) = 0;
    virtual bool Resource_AttachPack(const char* pack, const char* password = nullptr) = 0;
    // Entries of the real working folder matching "folder\*.ext" (case-insensitive
    // extension), folders flagged, in case-insensitive name order. Packs are found
    // and folders searched in the program's data folder when the working folder
    // lacks them. Links are followed; what is then neither a file nor a folder is
    // left out, and every file returned loads through Resource_Load under
    // "folder\name". A missing folder gives no entries and is no failure. A folder
    // that is there but can't be listed (a file, a broken link, a read error) gives
    // no entries, the reason goes to System_Log, and *failed (when given) is set to
    // true; it is set to false otherwise.
    virtual std::vector<gfxFileEntry> Resource_FindFiles(const char* pattern, bool* failed = nullptr) = 0;

    virtual float Timer_GetDelta() = 0;
    // Called by the render handler, instead of drawing the screen, in a frame that would
    // show exactly what the screen shows already. True: the screen keeps what it shows,
    // nothing is presented, and the next frame begins once an input or window event
    // arrives, or dueSeconds have passed (0 or less: no time is due), whichever is first.
    // False: the screen must be drawn this frame as in any other (the window system
    // lost what it showed, nothing has been shown yet, or the engine keeps no screen).
    virtual bool System_KeepScreen(float dueSeconds) = 0;

    virtual HEFFECT Effect_Load(const char* name, uint32_t size = 0) = 0;
    virtual HCHANNEL Effect_PlayEx(HEFFECT effect, int volume = 100, int pan = 0, float pitch = 1.0f,
                                   bool loop = false) = 0;
    virtual bool Channel_IsPlaying(HCHANNEL channel) = 0;
    virtual void Channel_Stop(HCHANNEL channel) = 0;

    virtual void Input_GetMousePos(float* x, float* y) = 0;
    virtual int Input_GetMouseWheel() = 0;
    virtual bool Input_IsMouseOver() = 0;
    virtual bool Input_GetKeyState(int key) = 0;
    // Paths of the files dropped onto the window since the previous frame, in the
    // order dropped. An engine without a window never has any.
    virtual std::vector<std::string> Input_GetDroppedFiles() { return {}; }

    // target 0 = the screen.
    virtual bool Gfx_BeginScene(HTARGET target = 0) = 0;
    virtual void Gfx_EndScene() = 0;
    virtual void Gfx_Clear(uint32_t color) = 0;
    virtual void Gfx_RenderQuad(const gfxQuad* quad) = 0;
    // Draws count parts in their order, after the quads drawn before, each as the quad
    // a sprite of its picture would give: its hot spot at the part's position plus the
    // origin, turned by its angle, scaled by its scale times the part scale, in its
    // palette colour (alpha 255) and its picture's blend mode, under the scene's
    // transform. A part that would cover less than one pixel of the destination (by its
    // picture's size, unclipped) is drawn instead as an upright one-pixel square
    // centred on its position, showing its whole picture (so its smallest mipmap
    // level), with its coverage (alpha-blended pictures) or its colour (additive ones)
    // weighted by the area it would cover. A part whose picture is not in the style
    // draws nothing. Each call is drawn before it returns.
    virtual void Gfx_RenderParts(const gfxPart* parts, int32_t count, const gfxPartStyle* style) = 0;
    // Copies the target's pixels as they are into the scene, its top-left corner at
    // (x, y): no blending and no transform, only the clipping. Quads drawn before it
    // lie under it. A target copied into itself, or unknown, copies nothing.
    virtual void Gfx_CopyTarget(HTARGET target, int x, int y) = 0;
    // Draws a float target's light through the tone curve over the scene's pixels, its
    // top-left corner on the scene's: no blending and no transform, only the clipping;
    // each pixel written opaque where it is lit. Quads drawn before it lie under it. A
    // target that is not a float target, or is the scene's own, draws nothing. Drawn
    // before it returns.
    virtual void Gfx_RenderTone(HTARGET target, const gfxTone* tone) = 0;
    virtual void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) = 0;
    // Later drawing of the scene is scaled by (hscale, vscale) about the top-left corner.
    virtual void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rot = 0, float hscale = 0,
                                  float vscale = 0) = 0;
    // What draws: the GL_RENDERER string of a GL engine (Mesa's software renderers name
    // llvmpipe, softpipe or swrast in it); empty when nothing draws.
    virtual std::string Gfx_GetRenderer() = 0;

    virtual HTARGET Target_Create(int width, int height, bool zbuffer) = 0;
    // A target that keeps 32-bit floats a channel: blends into it are not clamped, so
    // additive parts add up without bound. 0 where the engine has none.
    virtual HTARGET Target_CreateFloat(int width, int height) = 0;
    virtual void Target_Free(HTARGET target) = 0;
    // A texture that shows the target upright.
    virtual HTEXTURE Target_GetTexture(HTARGET target) = 0;
    // The target's pixels, upright, 4 bytes RGBA per pixel, rows from the top.
    virtual bool Target_ReadPixels(HTARGET target, std::vector<uint8_t>* rgba, int* width, int* height) = 0;
    // Replaces rows firstRow .. firstRow + rowCount - 1 (from the top) of the target with
    // the pixels at rgba: rowCount rows of the target's width, 4 bytes RGBA a pixel, in
    // the target's own form (premultiplied by alpha), rows from the top. Rows outside the
    // target are left out. Drawn into the target after what was drawn into it before.
    virtual void Target_WriteRows(HTARGET target, int firstRow, int rowCount, const uint8_t* rgba) = 0;
    // The levels of the target's pixels, each the largest of its r, g and b, and of
    // them the greatest in each block of block x block pixels (those at the right and
    // bottom edges smaller): one float per block, upright, rows from the top; *width
    // and *height count blocks.
    virtual bool Target_ReadLevels(HTARGET target, int block, std::vector<float>* levels, int* width, int* height) = 0;

    virtual HTEXTURE Texture_Load(const char* name, uint32_t size = 0, bool mipmap = false) = 0;
    virtual void Texture_Free(HTEXTURE texture) = 0;
    // imageSize true: the size of the loaded image; false: of the texture holding it.
    virtual int Texture_GetWidth(HTEXTURE texture, bool imageSize = false) = 0;
    virtual int Texture_GetHeight(HTEXTURE texture, bool imageSize = false) = 0;
    // The texels of a loaded texture as the engine holds them (premultiplied by alpha),
    // 4 bytes RGBA each, rows from the top; false for a handle that is no loaded texture.
    virtual bool Texture_ReadPixels(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height) = 0;
    // A texture of width x height RGBA pixels (4 bytes each, straight alpha, rows from the
    // top), held premultiplied as loaded pictures are, for drawing an image made in memory
    // (a thumbnail) with quads. 0 when it cannot be made (no pixels, a side below 1 or
    // beyond what the engine holds, or no drawing at all); Texture_Free gives it back.
    virtual HTEXTURE Texture_Create(const uint8_t* rgba, int width, int height) = 0;

protected:
    // Called when the last reference is given back.
    virtual void OnLastRelease() = 0;

private:
    int refs = 0;
};

// Takes a reference to the one engine. When none is installed or alive, the factory
// that the program registered creates it; without a factory, or for any other
// interface version, the result is null.
Engine* gfxCreate(int version);

// Registers how gfxCreate makes the real engine; a program calls it once before it
// starts (null removes it). The engine library itself knows no real engine.
void gfxSetFactory(Engine* (*factory)());

// Makes gfxCreate hand out this engine (a test double) until it is uninstalled.
void gfxInstall(Engine* engine);
void gfxUninstall(Engine* engine);
