#include "render/TargetRaster.h"

#include <algorithm>

#include "raster/PartRasterizer.h"
#include "raster/RasterScene.h"

bool TargetRaster::Chosen(const std::string& glRenderer, const char* forced)
{
    const std::string force = forced ? forced : "";
    if (force == "cpu")
        return true;
    if (force == "gl")
        return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (glRenderer.find(software) != std::string::npos)
            return true;
    return false;
}

TargetRaster::TargetRaster(int targetWidth, int targetHeight, int threads)
    : width(std::max(targetWidth, 0)), height(std::max(targetHeight, 0)),
      rasterizer(std::make_unique<PartRasterizer>(threads)),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0), changed(static_cast<size_t>(height), 0)
{
    // The first frame that draws should not pay for it.
    rasterizer->Reserve(width, height);
}

TargetRaster::~TargetRaster() = default;

void TargetRaster::UsePicture(Engine& engine, int32_t index, HTEXTURE texture, float pictureWidth, float pictureHeight,
                              float hotX, float hotY, bool additive)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= pictures.size())
        pictures.resize(static_cast<size_t>(index) + 1);
    Picture& picture = pictures[static_cast<size_t>(index)];
    if (picture.texture == texture && picture.width == pictureWidth && picture.height == pictureHeight &&
        picture.hotX == hotX && picture.hotY == hotY && picture.additive == additive && !picture.texels.empty())
        return;
    picture.texture = texture;
    picture.width = pictureWidth;
    picture.height = pictureHeight;
    picture.hotX = hotX;
    picture.hotY = hotY;
    picture.additive = additive;
    int w = 0, h = 0;
    if (texture == 0) {
        w = std::max(1, static_cast<int>(pictureWidth));
        h = std::max(1, static_cast<int>(pictureHeight));
        picture.texels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    } else if (!engine.Texture_ReadPixels(texture, &picture.texels, &w, &h)) {
        picture.texels.clear();
        w = h = 0;
    }
    rasterizer->SetPicture(index, picture.texels.empty() ? nullptr : picture.texels.data(), w, h, hotX, hotY, additive);
}

void TargetRaster::Clear()
{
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
    RasterScene scene;
    scene.parts = parts;
    scene.count = count;
    scene.palette = palette;
    scene.originX = originX;
    scene.originY = originY;
    scene.partScale = partScale;
    rasterizer->DrawOver(pixels.data(), scene, width, height, zoom, 0, 0, &drawnRows);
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
        int end = row;
        while (end < height && changed[static_cast<size_t>(end)])
            changed[static_cast<size_t>(end++)] = 0;
        engine.Target_WriteRows(target, row, end - row, pixels.data() + static_cast<size_t>(row) * stride);
        row = end;
    }
}
