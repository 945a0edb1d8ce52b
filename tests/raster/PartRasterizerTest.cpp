#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fractal/PALETTE_ENTRY.h"
#include "fractal/PART.h"
#include "raster/PartRasterizer.h"
#include "raster/RasterScene.h"

namespace {

// Premultiplied texels, as the engines hold them.
std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < width * height; ++i)
        texels.insert(texels.end(), {r, g, b, a});
    return texels;
}

// A disc of colour (200, 150, 100) in a transparent square, premultiplied.
std::vector<uint8_t> Disc(int side)
{
    std::vector<uint8_t> texels;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
            bool inside = dx * dx + dy * dy <= side * side / 4.0;
            uint8_t a = inside ? 255 : 0;
            texels.insert(texels.end(), {static_cast<uint8_t>(inside ? 200 : 0), static_cast<uint8_t>(inside ? 150 : 0),
                                         static_cast<uint8_t>(inside ? 100 : 0), a});
        }
    }
    return texels;
}

double Average(const std::vector<uint8_t>& texels, int channel)
{
    double sum = 0;
    for (size_t i = static_cast<size_t>(channel); i < texels.size(); i += 4)
        sum += texels[i];
    return sum / static_cast<double>(texels.size() / 4) / 255.0;
}

struct PartFields {
    int32_t picture;
    float x, y, angle, scale;
    int32_t color;
};

// The parts, palette, origin and part scale drawn: the rasterizer reads nothing else.
// The palette entry i is (i, 255 - i, 128) but for entry 1, white.
class PartRasterizerTest : public ::testing::Test {
protected:
    std::vector<PART> drawnParts;
    PALETTE_ENTRY palette[256] = {};
    float originX = 0;
    float originY = 0;
    float partScale = 1;
    const std::vector<uint8_t> randomDisc = Disc(32);
    const std::vector<uint8_t> randomSquare = Solid(24, 24, 90, 60, 30, 160);

    PartRasterizerTest()
    {
        for (int i = 0; i < 256; ++i)
            palette[i] = {i, 255 - i, 128};
        palette[1] = {255, 255, 255};
    }

    // Exactly these parts are drawn.
    void Fill(const std::vector<PartFields>& fields)
    {
        drawnParts.clear();
        for (const PartFields& p : fields)
            drawnParts.push_back(PART{p.picture, p.x, p.y, p.angle, p.scale, p.color});
    }

    // 3000 parts of the two pictures of SetRandomScenePictures, placed about a 100 x 150
    // tile at random (from `seed`) and of every size from a speck to half the tile.
    void FillRandomScene(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> position(-10, 110), angle(0, 6.28f), scale(0.005f, 1.5f);
        std::uniform_int_distribution<int> picture(0, 1), color(0, 255);
        std::vector<PartFields> parts;
        for (int i = 0; i < 3000; ++i)
            parts.push_back(
                {picture(random), position(random), position(random), angle(random), scale(random), color(random)});
        Fill(parts);
    }

    // An additive disc and an alpha-blended square, kept by the fixture for the rasterizer.
    void SetRandomScenePictures(PartRasterizer& rasterizer)
    {
        rasterizer.SetPicture(0, randomDisc.data(), 32, 32, 16, 16, true);
        rasterizer.SetPicture(1, randomSquare.data(), 24, 24, 12, 12, false);
    }

    RasterScene Scene() const
    {
        RasterScene scene;
        scene.parts = drawnParts.data();
        scene.count = static_cast<int32_t>(drawnParts.size());
        scene.palette = palette;
        scene.originX = originX;
        scene.originY = originY;
        scene.partScale = partScale;
        return scene;
    }

    std::vector<uint8_t> Draw(PartRasterizer& rasterizer, int width, int height, float zoom = 1, float shiftX = 0,
                              float shiftY = 0)
    {
        std::vector<uint8_t> rgba;
        rasterizer.Draw(rgba, Scene(), width, height, zoom, shiftX, shiftY);
        return rgba;
    }
};

const uint8_t* At(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
}

} // namespace

// A part a pixel or larger is its picture's quad where the engine's transform puts it:
// zoom * (position + origin) + shift, side picture size * scale * partScale * zoom,
// turned about the hot spot; the pixels whose centres it covers take the tinted texel.
TEST_F(PartRasterizerTest, AQuadCoversThePixelsTheEngineWouldCover)
{
    struct Case {
        const char* what;
        float x, y, angle, scale, partScale, zoom, shiftX, shiftY, originX, originY;
        // The square of covered pixel centres: left, top, side.
        int left, top, side;
    };
    const Case cases[] = {
        {"unscaled at the origin", 20, 30, 0, 1, 1, 1, 0, 0, 0, 0, 16, 26, 8},
        {"scaled by the part and the part scale", 20, 30, 0, 0.5f, 4, 1, 0, 0, 0, 0, 12, 22, 16},
        {"zoomed and shifted", 10, 10, 0, 1, 1, 2, 5, -3, 0, 0, 17, 9, 16},
        {"a quarter turn of a square", 20, 30, 1.5707964f, 1, 1, 1, 0, 0, 0, 0, 16, 26, 8},
        {"moved by the scene's origin", 20, 30, 0, 1, 1, 1, 0, 0, 5, -10, 21, 16, 8},
        {"moved by the origin before the zoom", 10, 10, 0, 1, 1, 2, 5, -3, 3, 2, 23, 13, 16},
    };
    const std::vector<uint8_t> white = Solid(8, 8, 255, 255, 255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartRasterizer rasterizer(2);
        rasterizer.SetPicture(0, white.data(), 8, 8, 4, 4, false);
        Fill({{0, c.x, c.y, c.angle, c.scale, 7}});
        partScale = c.partScale;
        originX = c.originX;
        originY = c.originY;
        std::vector<uint8_t> rgba = Draw(rasterizer, 64, 64, c.zoom, c.shiftX, c.shiftY);
        int covered = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = At(rgba, 64, x, y);
                bool inside = x >= c.left && x < c.left + c.side && y >= c.top && y < c.top + c.side;
                if (inside) {
                    EXPECT_EQ(p[0], 7) << x << "," << y;
                    EXPECT_EQ(p[1], 248) << x << "," << y;
                    EXPECT_EQ(p[2], 128) << x << "," << y;
                }
                EXPECT_EQ(p[3], 255);
                covered += p[1] > 0;
            }
        }
        EXPECT_EQ(covered, c.side * c.side);
    }
}

// Blending as the GL renderer blends premultiplied colours into an 8-bit target: an
// alpha picture over the pixel by its alpha, an additive one added; each step clamped
// at 1, so additive light saturates before a later alpha part darkens it.
TEST_F(PartRasterizerTest, PartsBlendInOrderAsTheTargetBlendsThem)
{
    const std::vector<uint8_t> bright = Solid(4, 4, 204, 204, 204, 255);
    const std::vector<uint8_t> halfBlack = Solid(4, 4, 0, 0, 0, 128);
    const std::vector<uint8_t> halfGrey = Solid(4, 4, 100, 100, 100, 128);
    struct Case {
        const char* what;
        std::vector<PartFields> parts;
        double expected;
    };
    const double alpha = 128 / 255.0;
    const Case cases[] = {
        {"one additive part", {{0, 10, 10, 0, 2, 1}}, 0.8},
        {"two additive parts saturate", {{0, 10, 10, 0, 2, 1}, {0, 10, 10, 0, 2, 1}}, 1.0},
        {"saturated, then half black over it",
         {{0, 10, 10, 0, 2, 1}, {0, 10, 10, 0, 2, 1}, {1, 10, 10, 0, 2, 1}},
         1.0 - alpha},
        {"half grey over one additive part",
         {{0, 10, 10, 0, 2, 1}, {2, 10, 10, 0, 2, 1}},
         100 / 255.0 + 0.8 * (1 - alpha)},
        {"additive over half grey", {{2, 10, 10, 0, 2, 1}, {0, 10, 10, 0, 2, 1}}, std::min(1.0, 100 / 255.0 + 0.8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartRasterizer rasterizer(1);
        rasterizer.SetPicture(0, bright.data(), 4, 4, 2, 2, true);
        rasterizer.SetPicture(1, halfBlack.data(), 4, 4, 2, 2, false);
        rasterizer.SetPicture(2, halfGrey.data(), 4, 4, 2, 2, false);
        Fill(c.parts);
        std::vector<uint8_t> rgba = Draw(rasterizer, 20, 20);
        EXPECT_NEAR(At(rgba, 20, 10, 10)[0], c.expected * 255, 1.0);
        EXPECT_EQ(At(rgba, 20, 0, 0)[0], 0);
    }
}

// A dense field of parts smaller than a pixel shows the brightness that their total
// area and the picture's average texel predict, evenly: no speckle.
TEST_F(PartRasterizerTest, ADenseFieldOfTinyPartsHasTheBrightnessOfItsArea)
{
    const int side = 16;
    const std::vector<uint8_t> disc = Disc(side);
    const double red = Average(disc, 0), coverage = Average(disc, 3);
    struct Case {
        const char* what;
        bool additive;
        // Side of each part in pixels; parts are half a pixel apart, four per pixel.
        float partSide;
    };
    const Case cases[] = {
        {"additive, a fifth of a pixel", true, 0.2f},
        {"additive, twice as wide: four times as bright", true, 0.4f},
        {"alpha-blended, a fifth of a pixel", false, 0.2f},
        {"alpha-blended, 0.45 pixels", false, 0.45f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartRasterizer rasterizer(2);
        rasterizer.SetPicture(0, disc.data(), side, side, side / 2.0f, side / 2.0f, c.additive);
        std::vector<PartFields> parts;
        // 120 x 120 parts over 60 x 60 pixels from (20, 20), at quarter-pixel offsets.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> angle(0, 6.28f);
        for (int j = 0; j < 120; ++j)
            for (int i = 0; i < 120; ++i)
                parts.push_back({0, 20.25f + static_cast<float>(i) * 0.5f, 20.25f + static_cast<float>(j) * 0.5f,
                                 angle(random), c.partSide / static_cast<float>(side), 1});
        Fill(parts);
        std::vector<uint8_t> rgba = Draw(rasterizer, 100, 100);
        // Four parts a pixel, each of area partSide^2, over black.
        const double area = 4.0 * c.partSide * c.partSide;
        const double expected = c.additive ? red * area : red / coverage * (1 - std::exp(-area * coverage));
        double sum = 0, squares = 0;
        int n = 0;
        for (int y = 22; y < 78; ++y) {
            for (int x = 22; x < 78; ++x) {
                double v = At(rgba, 100, x, y)[0] / 255.0;
                sum += v;
                squares += v * v;
                ++n;
            }
        }
        const double mean = sum / n;
        const double spread = std::sqrt(std::max(0.0, squares / n - mean * mean));
        EXPECT_NEAR(mean, expected, expected * 0.03) << "mean " << mean << " expected " << expected;
        EXPECT_LT(spread, mean * 0.02 + 1 / 255.0) << "spread " << spread;
        // Nothing outside the field.
        EXPECT_EQ(At(rgba, 100, 5, 5)[0], 0);
        EXPECT_EQ(At(rgba, 100, 90, 50)[0], 0);
    }
}

// Any number of threads draws the very same picture: each owns whole rows and every
// thread takes the parts in the same order.
TEST_F(PartRasterizerTest, TheNumberOfThreadsDoesNotChangeThePicture)
{
    FillRandomScene(11);
    std::vector<uint8_t> first;
    for (int threads : {1, 2, 3, 5}) {
        SCOPED_TRACE(threads);
        PartRasterizer rasterizer(threads);
        SetRandomScenePictures(rasterizer);
        std::vector<uint8_t> rgba = Draw(rasterizer, 100, 150);
        if (first.empty())
            first = rgba;
        EXPECT_EQ(rgba, first);
    }
}

// The window draws a generation in runs over what earlier frames drew: the runs blend
// over the pixels as the target blends, and together give what one drawing gives, but
// for rounding each run's pixels to 8 bits (half a level a run at most).
TEST_F(PartRasterizerTest, PartsDrawnInRunsOverThePixelsGiveWhatOneDrawingGives)
{
    FillRandomScene(5);
    PartRasterizer rasterizer(2);
    SetRandomScenePictures(rasterizer);
    const std::vector<uint8_t> whole = Draw(rasterizer, 100, 150);
    for (int runs : {1, 4, 30}) {
        SCOPED_TRACE(runs);
        std::vector<uint8_t> rgba(whole.size(), 0);
        const std::vector<PART> all = drawnParts;
        const size_t per = (all.size() + static_cast<size_t>(runs) - 1) / static_cast<size_t>(runs);
        for (size_t from = 0; from < all.size(); from += per) {
            RasterScene scene = Scene();
            scene.parts = all.data() + from;
            scene.count = static_cast<int32_t>(std::min(per, all.size() - from));
            rasterizer.DrawOver(rgba.data(), scene, 100, 150, 1, 0, 0);
        }
        int largest = 0, apart = 0;
        for (size_t i = 0; i < whole.size(); i += 4) {
            int pixel = 0;
            for (size_t c = 0; c < 3; ++c)
                pixel = std::max(pixel, std::abs(rgba[i + c] - whole[i + c]));
            largest = std::max(largest, pixel);
            apart += pixel > 1;
        }
        // Measured: 0, 1 and 2 levels at most; one pixel more than a level apart.
        EXPECT_LE(largest, runs == 1 ? 0 : 3);
        EXPECT_LT(apart, static_cast<int>(whole.size() / 4) / 100);
    }
}

// What a run does not reach is left as it was, and only the rows it reaches are
// reported changed; what it reaches is blended over the pixel there and made opaque.
TEST_F(PartRasterizerTest, ARunLeavesAloneWhatItDoesNotReachAndNamesTheRowsItChanges)
{
    const std::vector<uint8_t> halfGrey = Solid(8, 8, 100, 100, 100, 128);
    PartRasterizer rasterizer(3);
    rasterizer.SetPicture(0, halfGrey.data(), 8, 8, 4, 4, false);
    // Covers the pixel centres of rows 36..43 and columns 16..23.
    Fill({{0, 20, 40, 0, 1, 1}});
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 90 : 200);
    const std::vector<uint8_t> before = rgba;
    std::vector<uint8_t> changedRows;
    rasterizer.DrawOver(rgba.data(), Scene(), 64, 64, 1, 0, 0, &changedRows);
    ASSERT_EQ(changedRows.size(), 64u);
    for (int y = 0; y < 64; ++y) {
        const bool rowReached = y >= 36 && y < 44;
        EXPECT_EQ(changedRows[static_cast<size_t>(y)] != 0, rowReached) << y;
        for (int x = 0; x < 64; ++x) {
            const uint8_t* now = At(rgba, 64, x, y);
            const uint8_t* was = At(before, 64, x, y);
            if (rowReached && x >= 16 && x < 24) {
                EXPECT_NEAR(now[0], 100 + 200 * (1 - 128 / 255.0), 1.0) << x << "," << y;
                EXPECT_EQ(now[3], 255);
            } else {
                EXPECT_TRUE(std::equal(now, now + 4, was)) << x << "," << y;
            }
        }
    }
}

// A part across the tile's edge draws its inside part as a larger tile would; the tile
// is a window on the same picture.
TEST_F(PartRasterizerTest, PartsAcrossTheTileEdgeDrawAsInALargerTile)
{
    const std::vector<uint8_t> disc = Disc(32);
    PartRasterizer rasterizer(2);
    rasterizer.SetPicture(0, disc.data(), 32, 32, 16, 16, false);
    // Large parts over the corner (40, 30) of the window, and one wholly outside it.
    Fill({{0, 40, 30, 0.3f, 1.5f, 3}, {0, 45, 60, 1.0f, 0.8f, 1}, {0, 80, 28, 2.0f, 1.0f, 200}, {0, 5, 5, 0, 0.5f, 9}});
    std::vector<uint8_t> large = Draw(rasterizer, 120, 100);
    std::vector<uint8_t> window = Draw(rasterizer, 50, 40, 1, -40, -30);
    int lit = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(At(window, 50, x, y)[c], At(large, 120, x + 40, y + 30)[c], 1) << x << "," << y;
            lit += At(window, 50, x, y)[1] > 0;
        }
    }
    EXPECT_GT(lit, 500);
}

// At the greatest zoom and part size the view allows, a part is some 10^22 pixels a
// side: its quad's area is far beyond a float, yet it covers what it covers. With the
// hot spot at the picture's corner, the corner lands exactly on the tile.
TEST_F(PartRasterizerTest, AHugePartCoversWhatItCovers)
{
    struct Case {
        const char* what;
        float hotX, hotY, angle, shiftX, shiftY;
        // The covered pixels: columns from left, rows from top, to the tile's edges.
        int left, top;
    };
    const Case cases[] = {
        {"its corner inside the tile", 0, 0, 0, 32, 16, 32, 16},
        {"its corner at the tile's corner", 0, 0, 0, 0, 0, 0, 0},
        {"centred on the tile and turned", 4, 4, 0.7f, 32, 32, 0, 0},
        {"its corner past the tile", 0, 0, 0, 100, 0, 64, 64},
    };
    const std::vector<uint8_t> white = Solid(8, 8, 255, 255, 255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartRasterizer rasterizer(2);
        rasterizer.SetPicture(0, white.data(), 8, 8, c.hotX, c.hotY, false);
        Fill({{0, 0, 0, c.angle, 1, 7}});
        partScale = 1e12f;
        std::vector<uint8_t> rgba = Draw(rasterizer, 64, 64, 1e9f, c.shiftX, c.shiftY);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                wrong += At(rgba, 64, x, y)[1] != (x >= c.left && y >= c.top ? 248 : 0);
        EXPECT_EQ(wrong, 0);
    }
}

// Nothing to draw is a black tile; parts whose picture has no texels, or which name no
// picture or no palette entry, are left out and the others drawn as without them.
TEST_F(PartRasterizerTest, EmptyAndUnknownPartsDrawNothing)
{
    const std::vector<uint8_t> disc = Disc(16);
    PartRasterizer rasterizer(2);
    rasterizer.SetPicture(0, disc.data(), 16, 16, 8, 8, true);
    // Index 2 is made with no texels; 1 is never given.
    rasterizer.SetPicture(2, nullptr, 16, 16, 8, 8, true);

    Fill({});
    std::vector<uint8_t> empty = Draw(rasterizer, 30, 20);
    ASSERT_EQ(empty.size(), 30u * 20 * 4);
    for (size_t i = 0; i < empty.size(); ++i)
        EXPECT_EQ(empty[i], i % 4 == 3 ? 255 : 0);

    const PartFields drawn = {0, 15, 10, 0, 1, 1};
    Fill({drawn});
    std::vector<uint8_t> alone = Draw(rasterizer, 30, 20);
    Fill({{1, 15, 10, 0, 1, 1},
          {2, 15, 10, 0, 1, 1},
          {-1, 15, 10, 0, 1, 1},
          {7, 15, 10, 0, 1, 1},
          drawn,
          {0, 15, 10, 0, 1, 256},
          {0, 15, 10, 0, 1, -1}});
    EXPECT_EQ(Draw(rasterizer, 30, 20), alone);
    EXPECT_NE(alone, empty);

    // Positions, turns or sizes that are no number, or infinite, draw nothing either.
    const float nan = std::nanf(""), infinity = HUGE_VALF;
    Fill({{0, nan, 10, 0, 1, 1},
          {0, 15, infinity, 0, 1, 1},
          {0, 15, 10, nan, 1, 1},
          drawn,
          {0, 15, 10, 0, nan, 1},
          {0, 15, 10, 0, infinity, 1},
          {0, -infinity, 10, 0, 1, 1}});
    EXPECT_EQ(Draw(rasterizer, 30, 20), alone);
    // A part vastly larger than the tile covers it with the picture's centre texel.
    Fill({{0, 15, 10, 0.5f, 1e15f, 1}});
    std::vector<uint8_t> huge = Draw(rasterizer, 30, 20);
    EXPECT_EQ(At(huge, 30, 0, 0)[0], 200);
    EXPECT_EQ(At(huge, 30, 29, 19)[2], 100);
}

// The calling thread tells the share of parts done, rising to 1.
TEST_F(PartRasterizerTest, ProgressRisesToOne)
{
    const std::vector<uint8_t> disc = Disc(16);
    PartRasterizer rasterizer(2);
    rasterizer.SetPicture(0, disc.data(), 16, 16, 8, 8, true);
    std::vector<PartFields> parts(PartRasterizer::progressParts * 3, {0, 10, 10, 0, 0.01f, 1});
    Fill(parts);
    std::vector<double> told;
    std::vector<uint8_t> rgba;
    rasterizer.Draw(rgba, Scene(), 20, 20, 1, 0, 0, [&told](double done) { told.push_back(done); });
    ASSERT_GE(told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 1.0);
}
