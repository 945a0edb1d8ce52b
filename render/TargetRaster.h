#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "fractal/PALETTE_ENTRY.h"
#include "fractal/PART.h"

class PartRasterizer;

// The window's render target drawn on the processor: a copy of its pixels in memory
// (premultiplied RGBA, rows from the top, as the target holds them) into which runs of
// parts are drawn by the PartRasterizer, on every core, blended in order as the GL target
// blends them; the rows they changed then go up into the target with Target_WriteRows.
// On a software GL this is many times faster than drawing the parts through GL. The
// pictures' texels are read from the engine's textures when a picture is first used.
class TargetRaster {
public:
    // width x height pixels, all transparent black. threads 0: one per processor.
    TargetRaster(int width, int height, int threads = 0);
    ~TargetRaster();
    TargetRaster(const TargetRaster&) = delete;
    TargetRaster& operator=(const TargetRaster&) = delete;

    // Whether the window draws its parts on the processor: `forced` (the environment's
    // VORNALY_RENDERER, or null) "cpu" says yes and "gl" no; otherwise yes when the GL
    // renderer is a software one (its name holds llvmpipe, softpipe or swrast).
    static bool Chosen(const std::string& glRenderer, const char* forced);

    int Width() const { return width; }
    int Height() const { return height; }

    // The pictures the parts may show: part picture p draws pictures[p] (p < count), its
    // texels read from the engine when first drawn (again only when its texture, hot spot
    // or blend changed); texture 0 is plain white, width x height, and a texture the
    // engine cannot read draws nothing. `shown` says which the parts use: bit p for
    // picture p below 63, exactly, and bit 63 for any other. The texels of every picture
    // below 63 not shown are let go here; those of pictures past 62 are read as the parts
    // of a Draw first show them, and let go at a Clear when no Draw since the last Clear
    // showed them. So the raster holds the pictures of the parts it draws, not every
    // picture it ever drew.
    void UsePictures(Engine& engine, const gfxPicture* pictures, int32_t count, uint64_t shown);
    // How many pictures' texels the raster holds.
    int32_t PicturesHeld() const;

    // Every pixel transparent black, as Gfx_Clear(0) leaves the target.
    void Clear();
    // Draws the parts over the pixels: each its picture at (x + originX, y + originY),
    // scaled by its scale times partScale, tinted by its palette entry, the whole
    // scaled by zoom about the top-left corner, as the window's target scene draws them.
    void Draw(const PART* parts, int32_t count, const PALETTE_ENTRY palette[256], float originX, float originY,
              float partScale, float zoom);
    // Writes the rows changed since the last upload into the target, each run of
    // neighbouring rows in one call; none when nothing changed.
    void Upload(Engine& engine, HTARGET target);

    // The pixels as drawn so far.
    const std::vector<uint8_t>& Pixels() const { return pixels; }

private:
    struct Picture {
        HTEXTURE texture = 0;
        float width = 0;
        float height = 0;
        float hotX = 0;
        float hotY = 0;
        bool additive = false;
        // A Draw since the last Clear showed it.
        bool drawn = false;
        // Borrowed by the rasterizer.
        std::vector<uint8_t> texels;
    };

    // Reads picture `index` of the table if it is not read as it stands.
    void Read(int32_t index);
    void Forget(int32_t index);

    int width;
    int height;
    std::unique_ptr<PartRasterizer> rasterizer;
    std::vector<Picture> pictures;
    // The last UsePictures: the engine, its table and what the parts show.
    Engine* pictureEngine = nullptr;
    std::vector<gfxPicture> table;
    uint64_t shown = 0;
    std::vector<uint8_t> pixels;
    // One flag a row: changed since the last upload; and the rows one Draw changed.
    std::vector<uint8_t> changed;
    std::vector<uint8_t> drawnRows;
    // No pixel is drawn since the last Clear.
    bool blank = true;
};
