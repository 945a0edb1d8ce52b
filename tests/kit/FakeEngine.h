#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/NullEngine.h"

// A recording engine for tests. Constructing one installs it, so gfxCreate hands it
// out, and makes it the clock of every stopwatch; destroying it undoes both.
// Input, clock, desktop and answers are scripted through the public fields; every
// effect the program has on the engine is recorded in them too. Read-back pixels are
// one scripted colour, and the owner keeps the engine when the last reference is given
// back.
class FakeEngine : public NullEngine {
public:
    struct Quad {
        gfxQuad quad;
        HTARGET target;
        float scale;
        int clipX, clipY, clipW, clipH;
    };
    // One call of Gfx_RenderParts, with copies of what it was given.
    struct PartRun {
        std::vector<gfxPart> parts;
        std::vector<gfxPicture> pictures;
        std::vector<uint32_t> palette;
        float originX, originY, partScale;
        int32_t firstNumber;
        HTARGET target;
        float scale;
        int clipX, clipY, clipW, clipH;
    };
    // A part that a run draws (its picture is among the run's), and its run.
    struct DrawnPart {
        gfxPart part;
        size_t run;
    };
    struct Clear {
        HTARGET target;
        uint32_t color;
    };
    struct Sound {
        HEFFECT effect;
        int volume;
        HCHANNEL channel;
    };
    struct MessageBox {
        std::string text;
        std::string caption;
        int style;
    };
    struct Texture {
        std::string name;
        int imageWidth, imageHeight;
        int width, height;
        bool mipmap;
        bool freed;
        // The straight-alpha pixels of a texture made by Texture_Create, as given.
        std::vector<uint8_t> pixels = {};
    };

    FakeEngine();
    ~FakeEngine() override;

    // --- scripted ---
    std::set<int> keys;
    float mouseX = 0, mouseY = 0;
    int wheel = 0;
    bool mouseOver = true;
    float delta = 0.02f;
    int desktopWidth = 1920, desktopHeight = 1080;
    int messageBoxAnswer = ANSWER_NO;
    bool initiateFails = false;
    std::string errorMessage = "No display.";
    // Files by name (slashes or backslashes); looked up before the real working folder.
    std::map<std::string, std::string> files;
    // Packs that attach; others are refused.
    std::set<std::string> packsAvailable = {"Graphics.paq", "Sound.paq"};
    // Scripted result of the file search; unset: the real working folder is searched.
    bool scriptedSearch = false;
    // With scriptedSearch: the search reports that the folder can't be listed.
    bool searchFails = false;
    // Target_Create refuses every target, as an engine out of video memory would.
    bool targetsFail = false;
    std::vector<gfxFileEntry> searchResult;
    // Textures are made at least this large, as engines with power-of-two textures do.
    bool powerOfTwoTextures = false;
    // Stopwatch clock in microseconds, advanced by clockStep at every read.
    int64_t clockMicros = 0;
    int64_t clockStep = 0;
    // Paths dropped onto the window; the next Input_GetDroppedFiles hands them out once.
    std::vector<std::string> droppedFiles;
    // Called before each frame of System_Start with the frame's number from 0.
    std::function<void(int)> beforeFrame;
    // System_Start stops after this many frames even if the frame function never ends it.
    int maxFrames = 1000;
    // The system clipboard: System_GetClipboard reads it, System_SetClipboard replaces it.
    std::string clipboard;
    // Target_ReadPixels gives each pixel of the target this RGBA colour, or fails.
    uint8_t targetPixel[4] = {40, 80, 120, 128};
    bool readPixelsFails = false;
    // Texture_ReadPixels gives each texel of a loaded texture this RGBA colour.
    uint8_t texturePixel[4] = {255, 255, 255, 255};
    // The answer of System_KeepScreen.
    bool keepsScreen = false;
    // What Gfx_GetRenderer names.
    std::string renderer;
    // Target_ReadLevels gives each block this level.
    float targetLevel = 0.75f;

    // --- recorded ---
    // Every operation that changes something, in order, as short texts ("Initiate", ...).
    std::vector<std::string> calls;
    std::map<int, int> intStates;
    std::map<int, bool> boolStates;
    std::map<int, std::string> stringStates;
    gfxCallback frameFunc = nullptr, renderFunc = nullptr;
    std::vector<Quad> quads;
    std::vector<PartRun> partRuns;
    std::vector<Clear> clears;
    // One call of Target_WriteRows, with a copy of its pixels.
    struct RowWrite {
        HTARGET target;
        int firstRow, rowCount;
        std::vector<uint8_t> rgba;
    };
    std::vector<RowWrite> rowWrites;
    // The due seconds of every System_KeepScreen, kept or not.
    std::vector<float> keepRequests;
    struct Copy {
        HTARGET into;
        HTARGET target;
        int x, y;
        int clipX, clipY, clipW, clipH;
    };
    std::vector<Copy> copies;
    // One call of Gfx_RenderTone, with the clipping it drew under.
    struct ToneDraw {
        HTARGET source;
        HTARGET into;
        float white;
        int clipX, clipY, clipW, clipH;
    };
    std::vector<ToneDraw> toneDraws;
    std::vector<Sound> sounds;
    std::set<HCHANNEL> playing;
    std::vector<HCHANNEL> stopped;
    std::vector<std::string> logLines;
    std::vector<MessageBox> messageBoxes;
    std::vector<std::string> attachedPacks;
    std::map<HTEXTURE, Texture> textures;
    std::map<HEFFECT, std::string> effects;
    int framesRun = 0;
    HTARGET currentTarget = 0;
    bool inScene = false;
    float transformScale = 1.0f;

    // Texture handle of a render target.
    HTEXTURE TargetTexture(HTARGET target) const;
    // Quads drawn into one target (0: the screen).
    std::vector<Quad> QuadsInto(HTARGET target) const;
    // Parts drawn into one target, in order: those of its runs whose picture the run has.
    std::vector<DrawnPart> PartsInto(HTARGET target) const;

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
    std::vector<std::string> Input_GetDroppedFiles() override;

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
    // Recorded; rows of the target's width.
    void Target_WriteRows(HTARGET target, int firstRow, int rowCount, const uint8_t* rgba) override;
    bool Target_ReadLevels(HTARGET target, int block, std::vector<float>* levels, int* width, int* height) override;

    // A nonzero size means name points at that many bytes of image file; the texture is
    // then recorded under the name "<memory>".
    HTEXTURE Texture_Load(const char* name, uint32_t size, bool mipmap) override;
    void Texture_Free(HTEXTURE texture) override;
    // Recorded under the name "<pixels>", its pixels kept.
    HTEXTURE Texture_Create(const uint8_t* rgba, int width, int height) override;
    int Texture_GetWidth(HTEXTURE texture, bool imageSize) override;
    int Texture_GetHeight(HTEXTURE texture, bool imageSize) override;
    // texturePixel in every texel of the loaded image.
    bool Texture_ReadPixels(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height) override;

private:
    bool ReadFile(const char* name, std::string* bytes) const;

    uint32_t nextHandle = 1;
    std::map<HTARGET, HTEXTURE> targets;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};
