/*
 * Checks that PictureTiler cuts a picture into tiles no larger than a maximum, hands them to a
 * drawing callback, and passes their pixels on to a sink as full-width bands of rows in picture
 * order. PatternDrawer stands in for the renderer: each tile is filled with a pattern computed
 * from picture coordinates, so any misplaced, repeated or missing pixel shows up in the stitched
 * result. The tests also cover each tile's shift and zoom, progress shares with and without
 * weights, and how a failing tile or sink stops the drawing before anything later is drawn or
 * handed on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compose/PictureTiler.h"

namespace {

// A tile drawn as a picture whose pixel (x, y) is (x % 256, y % 256, x / 256 + 8 * (y /
// 256), 0): found in the picture's own coordinates from the tile's corner, alpha left
// at 0 for the tiler to make opaque. Rows are `padding` pixels longer than the tile, as
// a render target larger than the last tiles is.
struct PatternDrawer {
    // Extra pixels at the end of each row, in the manner of a render target wider than the tile.
    int padding = 0;
    // Every tile requested, in the order the tiler asked for them.
    std::vector<PictureTiler::Tile> drawn;
    // Reused for each tile, so the pointer handed out holds good only until the next call; the
    // stitched picture is right only if the tiler copies a tile's rows before drawing the next
    // one.
    std::vector<uint8_t> pixels;

    bool operator()(const PictureTiler::Tile& t, const uint8_t*& out, size_t& stride, std::string&)
    {
        drawn.push_back(t);
        const int across = t.columns + padding;
        // Filled with 77 first, so padding columns that leaked into the picture would fail the
        // pattern check.
        pixels.assign(static_cast<size_t>(across) * static_cast<size_t>(t.rows) * 4, 77);
        for (int y = 0; y < t.rows; ++y) {
            for (int x = 0; x < t.columns; ++x) {
                const int px = t.left + x, py = t.top + y;
                uint8_t* p =
                    &pixels[(static_cast<size_t>(y) * static_cast<size_t>(across) + static_cast<size_t>(x)) * 4];
                p[0] = static_cast<uint8_t>(px % 256);
                p[1] = static_cast<uint8_t>(py % 256);
                // Which 256-pixel block the pixel is in: pixel (300, 600) gives 1 + 8 × 2 = 17.
                p[2] = static_cast<uint8_t>(px / 256 + 8 * (py / 256));
                // Left at 0 so the check for 255 below proves the tiler makes every pixel opaque.
                p[3] = 0;
            }
        }
        out = pixels.data();
        // The stride includes the padding, so the tiler must step by it and not by the tile's
        // width.
        stride = static_cast<size_t>(across) * 4;
        return true;
    }
};

} // namespace

// The rows reach the sink band by band, each pixel where the picture has it, opaque;
// the tiles cover the picture once, each framed as the picture moved by its corner.
TEST(PictureTiler, TheTilesMakeUpThePictureBandByBand)
{
    struct Case {
        const char* what;
        int width, height, maxWidth, maxHeight, padding;
        int tiles, bands;
    };
    // Expected counts from the sizes: 1000 × 700 with 512 × 256 tiles needs 2 across and 3 down,
    // six tiles in three bands; 300 × 1100 with 512-row tiles needs three bands of one tile each.
    const Case cases[] = {
        {"one tile", 300, 200, 2048, 512, 0, 1, 1},
        {"bands of one tile", 300, 1100, 2048, 512, 0, 3, 3},
        {"tiles across and down, the last ones smaller", 1000, 700, 512, 256, 0, 6, 3},
        {"rows longer than the tile", 1000, 700, 512, 512, 3, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float zoom = 2.5f;
        const double shiftX = 100.25, shiftY = -40.5;
        // Non-integer shifts show that each tile's shift is the picture's shift minus the tile's
        // corner, computed in double before becoming float.
        const PictureTiler tiler(c.width, c.height, c.maxWidth, c.maxHeight, zoom, shiftX, shiftY);
        EXPECT_EQ(tiler.Tiles(), c.tiles);
        PatternDrawer drawer;
        drawer.padding = c.padding;
        std::vector<uint8_t> picture;
        int bands = 0;
        std::string error;
        ASSERT_TRUE(tiler.Draw(
            std::ref(drawer),
            [&](const uint8_t* rows, int count, std::string&) {
                // Each band holds `count` full rows of the picture, 4 bytes per pixel, and is
                // appended in the order received, so `picture` becomes the whole image only if the
                // bands come top to bottom.
                picture.insert(picture.end(), rows,
                               rows + static_cast<size_t>(count) * static_cast<size_t>(c.width) * 4);
                ++bands;
                return true;
            },
            error));
        EXPECT_EQ(bands, c.bands);
        ASSERT_EQ(picture.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* p =
                    &picture[(static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)) * 4];
                // Every channel is compared with the pattern for its own picture coordinates, and
                // alpha must be 255.
                wrong += p[0] != x % 256 || p[1] != y % 256 || p[2] != x / 256 + 8 * (y / 256) || p[3] != 255;
            }
        }
        EXPECT_EQ(wrong, 0);
        ASSERT_EQ(static_cast<int>(drawer.drawn.size()), c.tiles);
        long long area = 0;
        for (size_t k = 0; k < drawer.drawn.size(); ++k) {
            const PictureTiler::Tile& t = drawer.drawn[k];
            EXPECT_EQ(t.number, static_cast<int>(k));
            EXPECT_EQ(t.tiles, c.tiles);
            EXPECT_LE(t.columns, tiler.TileWidth());
            EXPECT_LE(t.rows, tiler.TileHeight());
            EXPECT_EQ(t.zoom, zoom);
            EXPECT_EQ(t.shiftX, static_cast<float>(shiftX - t.left));
            EXPECT_EQ(t.shiftY, static_cast<float>(shiftY - t.top));
            // With no weights set, the progress at the end of tile k is (k + 1) / tiles: for six
            // tiles, tile 2 ends at 0.5.
            EXPECT_DOUBLE_EQ(t.Share(1.0), static_cast<double>(k + 1) / c.tiles);
            area += static_cast<long long>(t.columns) * t.rows;
        }
        // With the pixel check, a summed area equal to the picture's shows the tiles neither
        // overlap nor leave gaps.
        EXPECT_EQ(area, static_cast<long long>(c.width) * c.height);
    }
}

// A tile or a band that fails stops the drawing with its message: nothing after it is
// drawn or handed on.
TEST(PictureTiler, AFailureStopsTheDrawing)
{
    // A 100 × 100 picture in 50 × 50 tiles: four tiles in two bands of two.
    const PictureTiler tiler(100, 100, 50, 50, 1, 0, 0);
    int drawn = 0, bands = 0;
    std::string error;
    auto failSecond = [&](const PictureTiler::Tile& t, const uint8_t*& pixels, size_t& stride, std::string& message) {
        // One full tile of zeros, shared by every call; only its pointer and stride are handed
        // out.
        static const std::vector<uint8_t> black(50 * 50 * 4);
        ++drawn;
        pixels = black.data();
        stride = static_cast<size_t>(t.columns) * 4;
        if (t.number == 1)
            message = "tile failed";
        return t.number != 1;
    };
    auto countBands = [&](const uint8_t*, int, std::string&) { return ++bands, true; };
    EXPECT_FALSE(tiler.Draw(failSecond, countBands, error));
    EXPECT_EQ(error, "tile failed");
    // Tile 0 and the failing tile 1 were drawn; the first band was never complete, so the sink saw
    // nothing.
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(bands, 0);

    drawn = 0;
    error.clear();
    auto drawAll = [&](const PictureTiler::Tile& t, const uint8_t*& pixels, size_t& stride, std::string&) {
        static const std::vector<uint8_t> black(50 * 50 * 4);
        ++drawn;
        pixels = black.data();
        stride = static_cast<size_t>(t.columns) * 4;
        return true;
    };
    auto refuseFirstBand = [&](const uint8_t*, int, std::string& message) {
        message = "sink full";
        return false;
    };
    EXPECT_FALSE(tiler.Draw(drawAll, refuseFirstBand, error));
    EXPECT_EQ(error, "sink full");
    // Both tiles of the first band are drawn; the sink's refusal of that band keeps the second
    // band's tiles from being drawn.
    EXPECT_EQ(drawn, 2);
}

// Each tile's share of the progress is its weight's share of all, in the order drawn;
// without usable weights every tile has an equal share.
TEST(PictureTiler, EachTileTakesTheShareOfTheProgressThatItsWeightHas)
{
    struct Case {
        const char* what;
        std::vector<double> weights;
        std::vector<double> shares;
    };
    // Weights 1, 3, 0, 4 sum to 8, giving 1/8, 3/8, 0 and 4/8. Three weights for four tiles, or a
    // sum of zero, falls back to equal shares; -5 counts as 0, so the sum is 4.
    const Case cases[] = {
        {"weights", {1, 3, 0, 4}, {0.125, 0.375, 0, 0.5}},
        {"no weights", {}, {0.25, 0.25, 0.25, 0.25}},
        {"a weight for each tile but one", {1, 1, 1}, {0.25, 0.25, 0.25, 0.25}},
        {"weights of no sum", {0, 0, 0, 0}, {0.25, 0.25, 0.25, 0.25}},
        {"a weight below zero counts as none", {-5, 1, 1, 2}, {0, 0.25, 0.25, 0.5}},
    };
    for (const Case& c : cases) {
        PictureTiler tiler(100, 100, 50, 50, 1, 0, 0);
        tiler.SetWeights(c.weights);
        PatternDrawer drawer;
        std::string error;
        auto ignore = [](const uint8_t*, int, std::string&) { return true; };
        ASSERT_TRUE(tiler.Draw(std::ref(drawer), ignore, error)) << c.what;
        ASSERT_EQ(drawer.drawn.size(), c.shares.size()) << c.what;
        double before = 0;
        for (size_t i = 0; i < c.shares.size(); ++i) {
            const PictureTiler::Tile& t = drawer.drawn[i];
            EXPECT_DOUBLE_EQ(t.Share(0), before) << c.what << ", tile " << i;
            EXPECT_DOUBLE_EQ(t.Share(1), before + c.shares[i]) << c.what << ", tile " << i;
            // Within a tile the share grows in a straight line, so halfway through a tile it is
            // half its share past the tiles before.
            EXPECT_DOUBLE_EQ(t.Share(0.5), before + c.shares[i] / 2) << c.what << ", tile " << i;
            before += c.shares[i];
        }
    }
}
