#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "raster/RasterPicture.h"
#include "raster/RasterScene.h"

// Draws the parts of a RasterScene on the processor, framed and blended as DrawParts
// draws them through the engine: each part its picture at the scene's origin and part
// scale, turned about the picture's hot spot, tinted by its palette entry, over black,
// in order. The framing maps a document point p to zoom * (p + origin) + shift, in
// pixels of the tile (y down), as the engine's zoom transform does.
//
// Blending keeps the engine's premultiplied colours: an alpha-blended picture lays its
// texel over the pixel by the texel's alpha, an additive one adds its texel; every
// result is clamped to 1 as an 8-bit target clamps it, but kept unrounded until the
// tile is done. Each such step is d -> min(1, c + (1 - a) d), and steps compose into
// d -> min(M, C + A d) per channel. So the parts are walked from the last one back:
// each pixel keeps the composition of the steps seen so far (M, C, A) and prepends
// the next, which gives the very result of blending in order; and once A is below
// a thousandth, or C has reached M, nothing drawn earlier can change the pixel by half
// a level, so earlier parts over finished pixels only are passed over, and earlier
// fragments on finished pixels are not sampled.
//
// A part a pixel or larger on screen is a textured quad: the pixels whose centres it
// covers sample the picture at the level of detail of its scale (GL_LINEAR_MIPMAP_LINEAR;
// for levels of up to stampSide texels through a cached blend of the two levels, sampled
// bilinearly). A part smaller than a pixel (its longer side under one pixel) covers no
// pixel centre reliably, so instead it lays its picture's average texel, weighted by
// its area in pixels, over the four pixels about its centre, shared bilinearly by
// position: the brightness of a field of tiny parts is in proportion to their area,
// without speckle.
//
// The tile is split into strips of stripRows rows dealt out to the threads in turn;
// each thread walks every part and writes only its own strips, so the picture is the
// same for any number of threads.
class PartRasterizer {
public:
    static constexpr int stripRows = 32;
    // A pixel whose remaining transmittance is below this is finished.
    static constexpr float finishedBelow = 1.0f / 1024;
    // Unbounded, what lies under a pixel may be far brighter than 1: it is finished later.
    static constexpr float finishedUnboundedBelow = 1.0f / 65536;
    // Parts the calling thread draws between two reports of progress.
    static constexpr int32_t progressParts = 1 << 16;
    // Levels of at most this many texels a side are blended into cached stamps.
    static constexpr int stampSide = 64;
    // Steps of the level of detail per level that stamps are made for.
    static constexpr int stampSteps = 16;

    // The share of the parts drawn, 0..1.
    using Progress = std::function<void(double done)>;

    // threads 0: one per processor.
    explicit PartRasterizer(int threads = 0);

    // Parts with picture index `index` (their position in the registry) draw these
    // texels: premultiplied RGBA, width x height, borrowed until Forget or destruction.
    // The hot spot, in texels from the top-left corner, is the part's position. Parts
    // of an index without a picture are not drawn.
    void SetPicture(int32_t index, const uint8_t* texels, int width, int height, float hotX, float hotY, bool additive);
    void ForgetPictures();

    // Draws every part of the scene into a width x height tile and hands it back as
    // opaque RGBA, width x 4 bytes a row: the colours as an 8-bit target over black holds
    // them. `progress`, when given, hears from the calling thread as the parts go by.
    void Draw(std::vector<uint8_t>& rgba, const RasterScene& scene, int width, int height, float zoom, float shiftX,
              float shiftY, const Progress& progress = {});
    // Draws the scene's parts in order over the width x height pixels already in rgba
    // (premultiplied RGBA, width x 4 bytes a row, as a GL target holds them), blended as
    // the target blends them, and rounds the pixels the parts reached back to 8 bits, with
    // alpha 255; the others are left alone. Drawing a scene in several calls, a run of its
    // parts at a time, gives what one call gives but for that rounding between calls.
    // changedRows, when given, gets one flag a row (height of them): 1 where a pixel
    // was reached. The work of a call is in proportion to its parts and the pixels they
    // reach, not to the tile.
    void DrawOver(uint8_t* rgba, const RasterScene& scene, int width, int height, float zoom, float shiftX,
                  float shiftY, std::vector<uint8_t>* changedRows = nullptr, const Progress& progress = {});
    // Draws as Draw does, but every blend unbounded, as into a float target: additive
    // pictures add up without a ceiling. Hands back r, g, b floats a pixel, the light
    // over black (premultiplied), rows from the top.
    void DrawLight(std::vector<float>& rgb, const RasterScene& scene, int width, int height, float zoom, float shiftX,
                   float shiftY, const Progress& progress = {});
    // Makes the blending state of a width x height tile now (some 32 bytes a pixel),
    // which the first drawing of that size would otherwise make.
    void Reserve(int width, int height) { PrepareState(std::max(width, 0), std::max(height, 0)); }

    int Threads() const { return threads; }

private:
    struct Picture {
        RasterPicture texels;
        float width = 0;
        float height = 0;
        float hotX = 0;
        float hotY = 0;
        bool additive = false;
        // The longer side, and the farthest corner from the hot spot, in texels.
        float longerSide = 0;
        float reach = 0;
        // The centre's offset from the hot spot, in texels.
        float centreX = 0;
        float centreY = 0;
        bool present = false;
    };
    // A picture's two levels about one level of detail blended at the finer one's
    // size, as floats (r, g, b, a), with the edge texels repeated one texel around.
    struct Stamp {
        int width = 0;
        int height = 0;
        std::vector<float> texels;
    };
    // The stamp a thread used last, to spare it the shared cache's lock.
    struct LastStamp {
        int32_t index = -1;
        int steps = 0;
        const Stamp* stamp = nullptr;
    };
    struct Framing {
        // Eight floats a pixel: M (r, g, b), unused, C (r, g, b), A.
        float* pixels;
        // A bit per pixel, set while it is not finished: rows of wordsAcross words.
        uint64_t* open;
        // A bit per pixel, set once a part reached it: rows of wordsAcross words; null when
        // every pixel is laid down at the end and none need be marked.
        uint64_t* reached;
        int wordsAcross;
        int width;
        int height;
        float zoom;
        float shiftX;
        float shiftY;
        float originX;
        float originY;
        float partScale;
        // Blends are not clamped; a pixel is finished once its transmittance is below this.
        bool unbounded;
        float finishedBelow;
        // Threads sharing the strips, and the thread of each strip.
        int threads;
        const uint8_t* owner;
        // The scene's parts.
        const PART* parts;
        int32_t count;
    };

    // The scene's parts as thread `thread` of `threads` draws them into its strips.
    void DrawStrips(const Framing& f, int thread, const Progress& progress) const;
    // DrawStrips with the blending of f.unbounded fixed, out of the loops over parts and pixels.
    template <bool unbounded> void DrawStripsAs(const Framing& f, int thread, const Progress& progress) const;
    // Every part of the scene composed in the blending state, the compositions of the
    // pixels reached then laid over rgba (or, given light, their light over black written
    // into it, three floats a pixel) and those pixels put back to the identity.
    // trackReached false lays down every pixel of the tile instead of the ones reached.
    void Accumulate(const RasterScene& scene, int width, int height, float zoom, float shiftX, float shiftY,
                    bool unbounded, bool trackReached, uint8_t* rgba, float* light, uint8_t* changed,
                    const Progress& progress);
    // Lays the compositions of the pixels reached in the thread's strips over rgba (or
    // their light into light, when given), marks their rows in changed (when given), and
    // puts those pixels back to the identity.
    static void ApplyStrips(const Framing& f, int thread, uint8_t* rgba, float* light, uint8_t* changed);
    // Blending state for a width x height tile, every pixel the identity.
    void PrepareState(int width, int height);
    template <bool unbounded>
    void DrawQuad(const Framing& f, int thread, int32_t index, const float tint[3], float x, float y, float angle,
                  float scale, std::vector<LastStamp>& last) const;
    // The stamp of picture `index` at level of detail steps / stampSteps, made on first use.
    const Stamp* StampFor(int32_t index, int steps) const;
    static bool OwnsRow(const Framing& f, int row, int thread) { return f.owner[row / stripRows] == thread; }
    // Some pixel of the rows and columns (inclusive, clipped to the tile) that the thread
    // owns is not finished.
    static bool AnyOpen(const Framing& f, int top, int bottom, int left, int right, int thread);
    // The pixel (x, y) is finished: its bit is cleared.
    static void Finish(const Framing& f, int x, int y)
    {
        f.open[static_cast<size_t>(y) * static_cast<size_t>(f.wordsAcross) + static_cast<size_t>(x / 64)] &=
            ~(uint64_t{1} << (x % 64));
    }
    // The pixel (x, y) has been reached by a part.
    static void Reach(const Framing& f, int x, int y)
    {
        if (f.reached)
            f.reached[static_cast<size_t>(y) * static_cast<size_t>(f.wordsAcross) + static_cast<size_t>(x / 64)] |=
                uint64_t{1} << (x % 64);
    }

    int threads;
    std::vector<Picture> pictures;
    mutable std::mutex stampLock;
    mutable std::map<std::pair<int32_t, int>, std::unique_ptr<Stamp>> stamps;
    // The palette, 0..1 a channel.
    float palette[256][3] = {};
    // The tile's compositions, eight floats a pixel, each the identity between calls,
    // for a tile of stateWidth x stateHeight.
    std::vector<float> accumulated;
    std::vector<uint64_t> openPixels;
    std::vector<uint64_t> reachedPixels;
    int stateWidth = -1;
    int stateHeight = -1;
    std::vector<uint8_t> stripOwners;
};
