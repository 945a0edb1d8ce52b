/*
 * Cuts a width x height picture into tiles of at most the given sides and draws them left to
 * right, top to bottom, through the caller's DrawTile. Each tile's pixels are copied into a band
 * one tile row high, and the full band goes to the RowSink before the next row of tiles starts.
 * Weights, when SetWeights has given one per tile, set each tile's share of the progress.
 */
#include "compose/PictureTiler.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/PictureSaving.h"

// Sides are clamped to at least 1, so an empty picture has 0 tiles. A 5000 x 3000 picture with
// 2048-pixel tiles gives 3 x 2 = 6 tiles.
PictureTiler::PictureTiler(int pictureWidth, int pictureHeight, int maxTileWidth, int maxTileHeight, float pictureZoom,
                           double pictureShiftX, double pictureShiftY)
    : width(std::max(pictureWidth, 0)), height(std::max(pictureHeight, 0)),
      tileWidth(std::max(1, std::min(width, maxTileWidth))), tileHeight(std::max(1, std::min(height, maxTileHeight))),
      tiles(((width + tileWidth - 1) / tileWidth) * ((height + tileHeight - 1) / tileHeight)), zoom(pictureZoom),
      shiftX(pictureShiftX), shiftY(pictureShiftY)
{
}

void PictureTiler::SetWeights(std::vector<double> tileWeights)
{
    weights = std::move(tileWeights);
}

bool PictureTiler::Draw(const DrawTile& drawTile, const RowSink& sink, std::string& error) const
{
    const size_t pictureRow = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> band(pictureRow * static_cast<size_t>(tileHeight));
    Tile tile;
    tile.zoom = zoom;
    tile.tiles = tiles;
    double sum = 0;
    // Weights count only when there is exactly one per tile; negative ones count as 0.
    if (weights.size() == static_cast<size_t>(tiles))
        for (double weight : weights)
            sum += std::max(weight, 0.0);
    for (int top = 0; top < height; top += tileHeight) {
        const int rows = std::min(tileHeight, height - top);
        for (int left = 0; left < width; left += tileWidth) {
            tile.left = left;
            tile.top = top;
            tile.columns = std::min(tileWidth, width - left);
            tile.rows = rows;
            // The tile sees the whole picture moved by its corner, so the tile lands at the
            // target's origin.
            tile.shiftX = static_cast<float>(shiftX - left);
            tile.shiftY = static_cast<float>(shiftY - top);
            // With weights 1 and 3 the shares are 0.25 and 0.75; with no usable weights each tile
            // takes 1 / tiles.
            tile.share = sum > 0 ? std::max(weights[static_cast<size_t>(tile.number)], 0.0) / sum : 1.0 / tiles;
            const uint8_t* pixels = nullptr;
            size_t stride = 0;
            if (!drawTile(tile, pixels, stride, error))
                return false;
            // Advanced only after the tile is drawn, so during DrawTile `before` holds the shares
            // of the finished tiles.
            ++tile.number;
            tile.before += tile.share;
            const size_t bytes = static_cast<size_t>(tile.columns) * 4;
            // The stride may be wider than the tile, so rows are copied one by one.
            for (int y = 0; y < rows; ++y) {
                uint8_t* to = band.data() + static_cast<size_t>(y) * pictureRow + static_cast<size_t>(left) * 4;
                std::memcpy(to, pixels + static_cast<size_t>(y) * stride, bytes);
                LayOverBlack(to, static_cast<size_t>(tile.columns));
            }
        }
        // The band is reused by the next row of tiles, so its rows stay valid only during this
        // call.
        if (!sink(band.data(), rows, error))
            return false;
    }
    return true;
}
