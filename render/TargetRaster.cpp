/*
 * Keeps a processor copy of the render target's RGBA pixels, draws parts into it through a
 * PartRasterizer, and uploads only the rows that changed. UsePictures must come before Draw. It
 * stores the engine's picture table and a 64-bit mask of the pictures in use, reads the texels of
 * those it marks, and forgets the rest. Bit 63 stands for all pictures from 63 on. Draw reads
 * those only when a part uses one, and Clear drops those that no Draw used since the last Clear.
 * Draw marks the rows it touched, Upload writes them and unmarks them, and Clear zeroes the pixels
 * only when something was drawn since the last clear.
 */
#include "render/TargetRaster.h"

#include <algorithm>

#include "raster/PartRasterizer.h"
#include "raster/RasterScene.h"

bool TargetRaster::Chosen(const std::string& glRenderer, const char* forced)
{
    // A null forced value acts as empty, leaving the choice to the renderer's name.
    const std::string force = forced ? forced : "";
    if (force == "cpu")
        return true;
    if (force == "gl")
        return false;
    // A software GL renderer is drawn on the processor unless "gl" is forced.
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (glRenderer.find(software) != std::string::npos)
            return true;
    return false;
}

// Negative sizes become zero, which makes Draw do nothing. The pixels take 4 bytes each, and
// changed holds one flag per row.
TargetRaster::TargetRaster(int targetWidth, int targetHeight, int threads)
    : width(std::max(targetWidth, 0)), height(std::max(targetHeight, 0)),
      rasterizer(std::make_unique<PartRasterizer>(threads)),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0), changed(static_cast<size_t>(height), 0)
{
    // The first frame that draws should not pay for it.
    rasterizer->Reserve(width, height);
}

TargetRaster::~TargetRaster() = default;

void TargetRaster::UsePictures(Engine& owner, const gfxPicture* from, int32_t count, uint64_t parts)
{
    pictureEngine = &owner;
    table.assign(from, from + std::max(count, 0));
    shown = parts;
    // The picture list only grows. Slots past the table's count are forgotten by the loop below,
    // or left for Clear if they are 63 or higher.
    if (pictures.size() < table.size())
        pictures.resize(table.size());
    for (int32_t i = 0; i < static_cast<int32_t>(pictures.size()); ++i) {
        // Only bits 0 to 62 map one to one onto pictures.
        if (i >= 63)
            break;
        if (i < count && ((shown >> i) & 1u))
            Read(i);
        else
            Forget(i);
    }
    // With bit 63 clear, no part uses the high pictures, so all of them are dropped. With it set,
    // Draw reads them on demand.
    if ((shown >> 63) == 0)
        for (int32_t i = 63; i < static_cast<int32_t>(pictures.size()); ++i)
            Forget(i);
}

int32_t TargetRaster::PicturesHeld() const
{
    return static_cast<int32_t>(
        std::count_if(pictures.begin(), pictures.end(), [](const Picture& p) { return !p.texels.empty(); }));
}

void TargetRaster::Read(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= pictures.size())
        return;
    // A picture the table no longer has draws nothing, as the engine draws it.
    if (static_cast<size_t>(index) >= table.size() || !pictureEngine) {
        Forget(index);
        return;
    }
    const gfxPicture& from = table[static_cast<size_t>(index)];
    const bool additive = (from.blend & BLEND_ALPHA) == 0;
    Picture& picture = pictures[static_cast<size_t>(index)];
    picture.drawn = true;
    // An unchanged picture that already has texels skips the texture readback, but is still marked
    // drawn.
    if (picture.texture == from.tex && picture.width == from.width && picture.height == from.height &&
        picture.hotX == from.hotX && picture.hotY == from.hotY && picture.additive == additive &&
        !picture.texels.empty())
        return;
    picture.texture = from.tex;
    picture.width = from.width;
    picture.height = from.height;
    picture.hotX = from.hotX;
    picture.hotY = from.hotY;
    picture.additive = additive;
    int w = 0, h = 0;
    // A picture without a texture draws as opaque white texels of its own size, at least 1×1.
    if (from.tex == 0) {
        w = std::max(1, static_cast<int>(from.width));
        h = std::max(1, static_cast<int>(from.height));
        picture.texels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    } else if (!pictureEngine->Texture_ReadPixels(from.tex, &picture.texels, &w, &h)) {
        picture.texels.clear();
        w = h = 0;
    }
    rasterizer->SetPicture(index, picture.texels.empty() ? nullptr : picture.texels.data(), w, h, from.hotX, from.hotY,
                           additive);
}

void TargetRaster::Forget(int32_t index)
{
    Picture& picture = pictures[static_cast<size_t>(index)];
    // An index must lie within the picture list. A slot that is already empty is not passed to the
    // rasterizer again.
    if (picture.texels.empty() && picture.texture == 0 && picture.width == 0)
        return;
    picture = Picture{};
    rasterizer->SetPicture(index, nullptr, 0, 0, 0, 0, false);
}

void TargetRaster::Clear()
{
    // Pictures past 62 that no Draw since the last Clear showed belong to parts gone.
    for (size_t i = 63; i < pictures.size(); ++i) {
        if (!pictures[i].drawn)
            Forget(static_cast<int32_t>(i));
        pictures[i].drawn = false;
    }
    // Nothing was drawn since the last clear, so the pixels are already zero.
    if (blank)
        return;
    std::fill(pixels.begin(), pixels.end(), 0);
    // The target itself is cleared by Gfx_Clear: nothing to write for the clear.
    std::fill(changed.begin(), changed.end(), 0);
    blank = true;
}

void TargetRaster::Draw(const PART* parts, int32_t count, const PALETTE_ENTRY palette[256], float originX,
                        float originY, float partScale, float zoom)
{
    if (!parts || count <= 0 || width == 0 || height == 0)
        return;
    if ((shown >> 63) != 0) {
        // The pictures past 62 these parts show, in one pass without branches unless
        // there are any.
        uint32_t far = 0;
        for (int32_t i = 0; i < count; ++i)
            far |= static_cast<uint32_t>(parts[i].picture) >= 63u ? 1u : 0u;
        if (far)
            for (int32_t i = 0; i < count; ++i)
                if (parts[i].picture >= 63 && static_cast<size_t>(parts[i].picture) < pictures.size() &&
                    !pictures[static_cast<size_t>(parts[i].picture)].drawn)
                    Read(parts[i].picture);
    }
    RasterScene scene;
    scene.parts = parts;
    scene.count = count;
    scene.palette = palette;
    scene.originX = originX;
    scene.originY = originY;
    scene.partScale = partScale;
    rasterizer->DrawOver(pixels.data(), scene, width, height, zoom, 0, 0, &drawnRows);
    // The rows the rasterizer reports as drawn are marked for upload and end the blank state.
    for (size_t row = 0; row < changed.size(); ++row) {
        if (drawnRows[row]) {
            changed[row] = 1;
            blank = false;
        }
    }
}

void TargetRaster::Upload(Engine& engine, HTARGET target)
{
    const size_t stride = static_cast<size_t>(width) * 4;
    int row = 0;
    while (row < height) {
        if (!changed[static_cast<size_t>(row)]) {
            ++row;
            continue;
        }
        // Consecutive changed rows go up in one write, and their flags are reset. For example,
        // rows 3, 4, 5 and 9 give a write of 3 rows from row 3, then 1 row from row 9.
        int end = row;
        while (end < height && changed[static_cast<size_t>(end)])
            changed[static_cast<size_t>(end++)] = 0;
        engine.Target_WriteRows(target, row, end - row, pixels.data() + static_cast<size_t>(row) * stride);
        row = end;
    }
}
