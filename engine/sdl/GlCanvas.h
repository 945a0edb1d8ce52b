#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/files/ImageDecoder.h"
#include "engine/sdl/PartBatch.h"

struct SDL_Window;
class QuadBatch;

// What the engine draws with and into on OpenGL 3.3 core: textures, render targets
// and the scene being drawn, its clipping and transform, and reading pixels back.
// Textures and render targets share one handle space. Textures are kept
// premultiplied by alpha, and so are render targets: drawing a target's texture with
// alpha blending reproduces its pixels exactly, and reading it back gives those
// premultiplied pixels. Between Open and Close the window's GL context must be
// current; while closed every operation does nothing and gives 0 or false.
class GlCanvas {
public:
    GlCanvas();
    ~GlCanvas();
    GlCanvas(const GlCanvas&) = delete;
    GlCanvas& operator=(const GlCanvas&) = delete;

    // Prepares drawing onto the window whose context is current; false with a reason.
    bool Open(SDL_Window* window, std::string* error);
    // Frees every texture and target and the batch.
    void Close();
    bool IsOpen() const { return open; }
    // GL_RENDERER of the context it opened on; empty while closed.
    const std::string& Renderer() const { return renderer; }

    // target 0 is the window. A scene begins unclipped and untransformed.
    bool BeginScene(HTARGET target);
    void EndScene();
    // Clears the whole destination, whatever the clipping.
    void Clear(uint32_t color);
    void RenderQuad(const gfxQuad* quad);
    // Draws a run of parts after the quads before it (see Engine::Gfx_RenderParts).
    void RenderParts(const gfxPart* parts, int32_t count, const gfxPartStyle* style);
    // Seconds spent in GL calls while drawing runs of parts since Open.
    double PartsGlSeconds() const;
    // A blit of the target's pixels, top-left corner at (x, y), under the clipping.
    void CopyTarget(HTARGET target, int x, int y);
    // A float target's light through the tone curve (see Engine::Gfx_RenderTone).
    void RenderTone(HTARGET target, const gfxTone* tone);
    void DiscardRasterization(bool discard);
    // Clipping of width or height 0 or less is the whole destination.
    void SetClipping(int x, int y, int w, int h);
    // Scaled and turned about (x, y), then moved by (dx, dy); a scale of 0 means 1.
    void SetTransform(float x, float y, float dx, float dy, float rot, float hscale, float vscale);
    // Forgets whether the window was drawn; true once a scene on it has ended since.
    void BeginFrame() { screenDrawn = false; }
    bool ScreenDrawn() const { return screenDrawn; }

    // A float target keeps GL_RGBA32F: blends into it are not clamped.
    HTARGET CreateTarget(int width, int height, bool floating = false);
    // A target's texture lives and dies with its target.
    void FreeTarget(HTARGET target);
    HTEXTURE TargetTexture(HTARGET target) const;
    // Target 0 reads the window's back buffer.
    bool ReadPixels(HTARGET target, std::vector<uint8_t>* rgba, int* width, int* height);
    // Replaces rows of a target (see Engine::Target_WriteRows).
    void WriteRows(HTARGET target, int firstRow, int rowCount, const uint8_t* rgba);
    // The greatest level of each block of the target (see Engine::Target_ReadLevels).
    bool ReadLevels(HTARGET target, int block, std::vector<float>* levels, int* width, int* height);

    // A texture of a picture file's bytes; 0 when they do not decode or the picture
    // is larger than GL's largest texture.
    HTEXTURE LoadTexture(const std::vector<uint8_t>& bytes, bool mipmap);
    // A texture of decoded straight-alpha pixels, premultiplied here; 0 when the canvas is
    // closed or a side is beyond GL's limit.
    HTEXTURE MakeTexture(ImageDecoder::Image image, bool mipmap);
    void FreeTexture(HTEXTURE texture);
    int TextureWidth(HTEXTURE texture) const;
    int TextureHeight(HTEXTURE texture) const;
    // The texels of a loaded texture (not a target's), rows from the top.
    bool ReadTexture(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height);

    // GL draw calls issued so far (for checks that quads are batched).
    uint64_t DrawCalls() const;

private:
    struct Texture {
        unsigned id = 0;
        int width = 0, height = 0;
        // The render target showing through this texture; 0 for a loaded image.
        HTARGET target = 0;
    };
    struct Target {
        unsigned framebuffer = 0;
        HTEXTURE texture = 0;
        int width = 0, height = 0;
        bool floating = false;
    };

    // The programs of the tone pass and of the block levels, and the empty vertex
    // array they draw one triangle over the destination with; made on first use.
    bool MakeTonePrograms();

    // Size of the current destination in its own pixels, and in GL pixels.
    void SceneSize(int* width, int* height, int* glWidth, int* glHeight) const;
    void ApplyClipping();
    // The framebuffer of the scene being drawn, 0 for the window or outside a scene.
    unsigned SceneFramebuffer() const;

    bool open = false;
    SDL_Window* window = nullptr;
    std::string renderer;
    // Rows turned bottom up for an upload into a target.
    std::vector<uint8_t> flipped;
    std::unique_ptr<QuadBatch> batch;
    std::unique_ptr<PartBatch> parts;
    // The run's pictures resolved to GL, kept to draw without allocating.
    std::vector<PartBatch::Picture> partPictures;
    // The scene's size in its own pixels and its transform, as the batches take them.
    int viewWidth = 1, viewHeight = 1;
    float transform[6] = {1, 0, 0, 0, 1, 0};

    unsigned toneProgram = 0;
    unsigned levelProgram = 0;
    unsigned emptyVertexArray = 0;
    // The block levels' own float target, remade when its size changes.
    unsigned levelFramebuffer = 0;
    unsigned levelTexture = 0;
    int levelWidth = 0, levelHeight = 0;

    uint32_t nextHandle = 1;
    // Looked up once per quad drawn.
    std::unordered_map<HTEXTURE, Texture> textures;
    std::unordered_map<HTARGET, Target> targets;

    bool inScene = false;
    HTARGET sceneTarget = 0;
    bool screenDrawn = false;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};
