#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "fractal/PartRange.h"

class PartRasterizer;
class PictureTiler;
class PixelEngine;

// Draws the grown composition (the NEXT buffer) with the program's own renderer and
// sprites into offscreen targets over black, framed as the window frames it.
//
// A picture of width x height shows what a window of baseWidth x baseHeight shows,
// scaled by min(width / baseWidth, height / baseHeight) about the picture's centre:
// the zoom is scaled, the origin is the window's own (baseWidth * 0.5 / zoom + panX),
// so parts grow in pixels in proportion. At baseWidth x baseHeight the pixels are the
// window's render target's. A picture larger than one target is drawn tile by tile,
// each tile with the whole picture moved by the tile's corner.
//
// The drawing is done either on the processor (PartRasterizer, from the pictures'
// texels decoded in memory, no GL context at all) or by the engine's GL renderer, as
// the window draws.
class PictureRenderer {
public:
    enum class Drawing { processor, gl };

    // Each side of a picture is 1..maxSide pixels.
    static constexpr int maxSide = 16384;
    // The side of the largest target drawn into at once.
    static constexpr int tileSide = 2048;
    // On the processor a tile is at most tileSide wide and this many rows high: its
    // blending state takes 32 bytes a pixel.
    static constexpr int processorTileRows = 512;

    // `count` rows of the picture, the next ones from the top, width x 4 bytes RGBA
    // each, opaque. False, with a message, stops the drawing.
    using RowSink = std::function<bool(const uint8_t* rows, int count, std::string& error)>;
    // The share of the drawing done, 0..1: tiles done and parts of the tile under way.
    using Progress = std::function<void(double done)>;

    PictureRenderer();
    PictureRenderer(const PictureRenderer&) = delete;
    PictureRenderer& operator=(const PictureRenderer&) = delete;
    ~PictureRenderer();

    // Starts an engine, creates the registry and loads the pictures of pix/ and the
    // packs of the working folder. For GL, the real engine (its factory registered with
    // gfxSetFactory) without a window (SDL's offscreen video driver unless one is chosen
    // already); on the processor, a PixelEngine installed as the engine. False with a
    // one-line message on failure.
    // Then the user's pictures and those of `pictureFolders`, as LoadUserPictures
    // takes them.
    [[nodiscard]] bool Start(std::string& error, Drawing drawing, const std::vector<std::string>& pictureFolders = {});
    // Lets go of the registry, the fonts and the engine; Start may follow again.
    void Stop();

    // Draws NEXT with the document's view. Rows reach `sink` one band of tiles at a
    // time, so memory holds width x tileSide pixels (processorTileRows on the
    // processor), not the whole picture. On the processor the texels of the pictures
    // that NEXT shows are decoded at their first drawing. False with a message when no
    // target can be created or the sink refuses. `progress`, when given, hears of the
    // drawing a few times a second.
    [[nodiscard]] bool Draw(int width, int height, const RowSink& sink, std::string& error,
                            const Progress& progress = {});

    // The view that auto mode would settle on for NEXT in a width x height picture,
    // reached at once: part size, and zoom and pan such that the bounding box of the
    // parts' positions is centred and fills the picture less the fit margin (both in
    // window pixels). Sets the registry's origin as the window does.
    static void FitView(int width, int height);

    // The work of a pixel on the processor beside the work of a pixel that a part covers,
    // for the progress of the drawing.
    static constexpr double tilePixelWeight = 1.0;
    // At most about this many parts are looked at to weigh the tiles.
    static constexpr int32_t weightSamples = 1 << 16;
    // From now on draws the parts `lit` of NEXT over the others, which are dimmed as the
    // window's lineage explorer dims them (dimmedShare): moves those parts to the end of
    // NEXT, keeping their order, and on the processor points the other parts at dimmed
    // copies of their pictures (their picture index plus the registry's picture count).
    // NEXT is drawn as it is after that, and no longer grows as it did.
    void Highlight(PartRange lit);

private:
    // The work of each tile on the processor, for the progress: its pixels, and the
    // pixels that parts cover in it.
    std::vector<double> TileWeights(const PictureTiler& tiler, int width, int height, float zoom, double shiftX,
                                    double shiftY) const;
    bool DrawWithGl(int width, int height, const RowSink& sink, std::string& error, const Progress& progress);
    bool DrawOnProcessor(int width, int height, const RowSink& sink, std::string& error, const Progress& progress);

    bool started = false;
    std::unique_ptr<PixelEngine> pixelEngine;
    std::unique_ptr<PartRasterizer> rasterizer;
    // Pictures handed to the rasterizer, by their position in the registry.
    std::set<int> decoded;
    // Set by Highlight: the lit parts, now at the end of NEXT.
    bool highlighting = false;
    PartRange litParts;
    // The dimmed copies of pictures handed to the rasterizer, which borrows them.
    std::list<std::vector<uint8_t>> dimmedTexels;
};
