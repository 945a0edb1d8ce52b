#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Cuts a picture into tiles and hands its rows on one band of tiles at a time, for
// every renderer of vornaly-render alike.
//
// A width x height picture, framed by a zoom and a shift (a document point p, origin
// added, lands on picture pixel zoom * p + shift), is cut into tiles of at most
// maxTileWidth x maxTileHeight, band by band from the top, left to right in a band; the
// last tile of a band or column may be smaller. Each tile is framed as the whole picture
// moved by the tile's corner, so the tiles together are the picture drawn at once.
class PictureTiler {
public:
    struct Tile {
        // The corner in the picture, and the size.
        int left = 0;
        int top = 0;
        int columns = 0;
        int rows = 0;
        // The framing of the tile: zoom and the picture's shift moved by the corner.
        float zoom = 1;
        float shiftX = 0;
        float shiftY = 0;
        // The tile's place in the order of drawing, 0 .. tiles - 1.
        int number = 0;
        int tiles = 1;
        // The share of the drawing's work done before this tile, and this tile's share.
        double before = 0;
        double share = 1;

        // The share of the whole picture's work done once `done` (0..1) of this tile is.
        double Share(double done) const { return before + share * done; }
    };
    // Draws a tile: `pixels` then holds its RGBA rows from its top-left pixel, `stride`
    // bytes apart, valid until the next tile is drawn. False, with a message, stops the
    // drawing.
    using DrawTile = std::function<bool(const Tile& tile, const uint8_t*& pixels, size_t& stride, std::string& error)>;
    // `count` rows of the picture, the next ones from the top, width x 4 bytes RGBA each,
    // opaque. False, with a message, stops the drawing.
    using RowSink = std::function<bool(const uint8_t* rows, int count, std::string& error)>;

    PictureTiler(int width, int height, int maxTileWidth, int maxTileHeight, float zoom, double shiftX, double shiftY);

    // The size of the largest tile: the maximum, or the picture's side when smaller.
    int TileWidth() const { return tileWidth; }
    int TileHeight() const { return tileHeight; }
    int Tiles() const { return tiles; }
    int TilesAcross() const { return (width + tileWidth - 1) / tileWidth; }

    // The work each tile takes, in any unit, by its number (the tiles band by band, left
    // to right): each tile's share of the progress is its weight's share of the sum.
    // Without weights, or with weights of no sum, every tile has an equal share.
    void SetWeights(std::vector<double> weights);
    // Draws every tile in order and hands the picture's rows to `sink` a band at a time,
    // each pixel made opaque (over black, premultiplied colours stand as they are).
    // False with the message of the tile or the sink that stopped it.
    [[nodiscard]] bool Draw(const DrawTile& drawTile, const RowSink& sink, std::string& error) const;

private:
    int width;
    int height;
    int tileWidth;
    int tileHeight;
    int tiles;
    float zoom;
    double shiftX;
    double shiftY;
    std::vector<double> weights;
};
