#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramWorld.h"
#include "app/ResourceLoading.h"
#include "fractal/CompositionCode.h"
#include "fractal/ToneMode.h"
#include "support/PngFile.h"
#include "tests/kit/ToolRun.h"
#include "compose/PictureRenderer.h"

// Tone mode, as vornaly-render draws it: dense additive stacks that an 8-bit target
// clips to white keep their structure, the processor and GL agree as they do without
// tone mode, and the tiles of a large picture share one curve.
namespace {

// A pixel is lit when a channel reaches this; clipped when one reaches 250.
constexpr int litLevel = 8;
constexpr int clippedLevel = 250;

struct Light {
    size_t lit = 0;
    size_t clipped = 0;
    double ClippedShare() const { return lit ? static_cast<double>(clipped) / static_cast<double>(lit) : 0.0; }
};

Light Measure(const PngFile& png)
{
    Light light;
    const size_t pixels = static_cast<size_t>(png.width) * png.height;
    for (size_t i = 0; i < pixels; ++i) {
        const int level = std::max({png.pixels[i * 4], png.pixels[i * 4 + 1], png.pixels[i * 4 + 2]});
        light.lit += level >= litLevel;
        light.clipped += level >= clippedLevel;
    }
    return light;
}

std::optional<PngFile> Draw(const std::string& args, const std::string& path)
{
    Result r = RunTool(args + " --out " + path, true);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    std::string error;
    std::optional<PngFile> png = PngFile::Read(path, error);
    EXPECT_TRUE(png) << path << ": " << error;
    std::remove(path.c_str());
    return png;
}

// Compositions of the build's pictures whose 8-bit drawing at 480 x 480 clips 21 to
// 82 % of its lit pixels: stacks of four and five transforms, additive and alpha-blended
// pictures, a few large parts and clouds of small ones.
const char* const blobs[] = {
    "VN1-ETX4JXD-Y9YE200-8CK9FCA-1X0241E-MHGTHDF-J0EZDC3-M000004-0RXVWEM-0000080-JM9ACXM-6D08044",
    "VN1-F8N480V-PVSVE00-8CK9FCA-1X002GR-G6KY7WE-P08GWJW-G00000C-10C7RZG-0000080-NNVNNBD-1NF404E",
    "VN1-SR50R70-5R15P00-8CK9FCA-1WZYN64-SRZEY9B-603XKTR-000000C-0VZ7AVR-0000080-A7BX4BK-FH2R040",
    "VN1-DD9S6R9-2DR6000-8CK9FCA-18ZXQ88-79V2RKR-A0EQ91W-R000004-0GHXXG0-000007Z-R000000-000004A",
    "VN1-S1825NZ-K57R200-8CK9FCA-10ZY0C9-CAFCPJC-E0D9MDN-000000C-0SSJ310-000007Z-G8P1EFN-XNGP04K",
    "VN1-5AZZTMA-G3BXN00-8CK9FCA-0WZY3YK-7Z3TKP3-208MK8K-0000004-0S74MD0-000007Z-FJ0MCF0-QA5P04K",
    "VN1-QKPDB8K-HCTND00-8CK9FCA-18ZYGYA-NQSW2P0-J08R0AS-0000004-0KRFTY0-000007Z-R000000-0000043",
};

// The mean difference of neighbouring lit pixels across each tile border of a picture,
// and beside it, one pixel inside the tiles on either side. A tile drawn with another
// curve than its neighbour shows as a border far more different than the pixels beside it.
class SeamMeasure {
public:
    // A border is a seam when it differs by more than this many levels beyond the
    // pixels beside it, on average.
    static constexpr double seamLevels = 0.5;

    SeamMeasure(int pictureWidth, int pictureHeight, int tileColumns, int tileRows)
        : width(pictureWidth), tileWidth(tileColumns), tileHeight(tileRows),
          columns(static_cast<size_t>((pictureWidth - 1) / tileColumns)),
          rows(static_cast<size_t>((pictureHeight - 1) / tileRows))
    {
        for (std::vector<uint8_t>& r : kept)
            r.resize(static_cast<size_t>(width) * 4);
    }

    // The next rows of the picture, from the top.
    void Add(const uint8_t* lines, int count)
    {
        for (int r = 0; r < count; ++r, ++row) {
            const uint8_t* line = lines + static_cast<size_t>(r) * static_cast<size_t>(width) * 4;
            for (int x = tileWidth, k = 0; x + 1 < width; x += tileWidth, ++k)
                Compare(columns[static_cast<size_t>(k)], line + (x - 2) * 4, line + (x - 1) * 4, line + x * 4,
                        line + (x + 1) * 4);
            // Rows tileHeight k - 2, k - 1 and k are kept for the comparison at row k + 1.
            const int offset = row % tileHeight;
            if (offset == tileHeight - 2 || offset == tileHeight - 1 || (offset == 0 && row > 0))
                std::copy(line, line + static_cast<size_t>(width) * 4,
                          kept[offset == 0                ? 2
                               : offset == tileHeight - 1 ? 1
                                                          : 0]
                              .begin());
            if (offset == 1 && row > tileHeight) {
                Border& border = rows[static_cast<size_t>(row / tileHeight - 1)];
                for (size_t x = 0; x < static_cast<size_t>(width) * 4; x += 4)
                    Compare(border, &kept[0][x], &kept[1][x], &kept[2][x], line + x);
            }
        }
    }

    // Every border differs from its neighbours as little as the pixels beside it do;
    // across and beside are those of the border that differs most.
    bool Seamless(double* across, double* beside) const
    {
        bool seamless = true;
        *across = *beside = 0;
        for (const std::vector<Border>* borders : {&columns, &rows}) {
            for (const Border& b : *borders) {
                if (b.pixels == 0)
                    continue;
                const double a = b.across / static_cast<double>(b.pixels);
                const double n = b.beside / static_cast<double>(b.pixels);
                if (a - n > *across - *beside) {
                    *across = a;
                    *beside = n;
                }
                seamless = seamless && a <= n * 1.5 + seamLevels;
            }
        }
        return seamless;
    }

private:
    struct Border {
        double across = 0;
        double beside = 0;
        size_t pixels = 0;
    };

    static double Difference(const uint8_t* a, const uint8_t* b)
    {
        return (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
    }

    // Four pixels in a line across a border, which lies between b and c.
    static void Compare(Border& border, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d)
    {
        if (std::max({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]}) < litLevel)
            return;
        border.across += Difference(b, c);
        border.beside += (Difference(a, b) + Difference(c, d)) / 2;
        ++border.pixels;
    }

    int width, tileWidth, tileHeight;
    std::vector<Border> columns, rows;
    int row = 0;
    std::vector<uint8_t> kept[3];
};

} // namespace

TEST(ToneMode, BlobsThatClipToWhiteKeepTheirStructureOnTheProcessorAndInGl)
{
    for (const char* code : blobs) {
        SCOPED_TRACE(code);
        const std::string args = std::string("--code ") + code + " --size 480x480";
        std::optional<PngFile> plain = Draw(args, TestFile("_plain.png"));
        ASSERT_TRUE(plain);
        const Light before = Measure(*plain);
        ASSERT_GE(before.ClippedShare(), 0.2) << "the table holds compositions that clip";
        for (const char* renderer : {"cpu", "gl"}) {
            SCOPED_TRACE(renderer);
            std::optional<PngFile> toned = Draw(args + " --tone --renderer " + renderer, TestFile("_tone.png"));
            ASSERT_TRUE(toned);
            const Light after = Measure(*toned);
            EXPECT_LE(after.ClippedShare(), 0.02);
            EXPECT_GE(static_cast<double>(after.lit), 0.8 * static_cast<double>(before.lit));
            std::printf("%s %s: %.1f %% clipped of %zu lit, toned %.2f %% of %zu\n", code, renderer,
                        before.ClippedShare() * 100, before.lit, after.ClippedShare() * 100, after.lit);
        }
    }
}

// The bounds of RendererAgreementTest: the mean absolute difference per channel, and the
// share of pixels with a channel more than 16 levels apart.
TEST(ToneMode, ProcessorAndGlDrawTheSameTonedPictures)
{
    for (const char* code : {blobs[0], blobs[3], blobs[4]}) {
        SCOPED_TRACE(code);
        const std::string args = std::string("--code ") + code + " --tone";
        std::optional<PngFile> processor = Draw(args, TestFile("_cpu.png"));
        std::optional<PngFile> gl = Draw(args + " --renderer gl", TestFile("_gl.png"));
        ASSERT_TRUE(processor && gl);
        const size_t pixels = static_cast<size_t>(processor->width) * processor->height;
        double sum = 0;
        size_t apart = 0;
        for (size_t i = 0; i < pixels; ++i) {
            int largest = 0;
            for (size_t c = 0; c < 3; ++c) {
                const int d = std::abs(processor->pixels[i * 4 + c] - gl->pixels[i * 4 + c]);
                sum += d;
                largest = std::max(largest, d);
            }
            apart += largest > 16;
        }
        const double mean = sum / (static_cast<double>(pixels) * 3);
        const double shareApart = static_cast<double>(apart) / static_cast<double>(pixels);
        EXPECT_LE(mean, 1.0);
        EXPECT_LE(shareApart, 0.025);
        EXPECT_GT(Measure(*processor).lit, pixels / 20) << "something is drawn";
        std::printf("%s: mean difference %.3f levels, %.3f %% of pixels more than 16 apart\n", code, mean,
                    shareApart * 100);
    }
}

TEST(ToneMode, ToneTurnsAVersionOneCodeIntoItsVersionTwoAndAVersionTwoCodeDrawsToned)
{
    const std::string path = TestFile("_code.png");
    Result toned = RunTool(std::string("--code ") + blobs[4] + " --tone --size 64x64 --out " + path, true);
    ASSERT_EQ(toned.code, 0) << toned.err;
    const size_t at = toned.out.find("code: VN2-");
    ASSERT_NE(at, std::string::npos) << toned.out;
    const std::string code = toned.out.substr(at + 6, 99);
    std::string error;
    std::optional<CompositionCode> read = CompositionCode::Read(code, error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->tone);
    std::optional<PngFile> first = PngFile::Read(path, error);
    ASSERT_TRUE(first) << error;
    std::optional<PngFile> again = Draw("--code " + code + " --size 64x64", TestFile("_again.png"));
    ASSERT_TRUE(again);
    EXPECT_EQ(first->pixels, again->pixels);
    std::optional<PngFile> plain = Draw(std::string("--code ") + blobs[4] + " --size 64x64", TestFile("_plain.png"));
    ASSERT_TRUE(plain);
    EXPECT_NE(first->pixels, plain->pixels);
    std::remove(path.c_str());
}

// A band of tiles a few levels brighter than the one above it is found.
TEST(ToneMode, TheSeamMeasureFindsATileDrawnWithAnotherCurve)
{
    const int width = 256, height = 256, tile = 64;
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture[(static_cast<size_t>(y * width + x)) * 4 + static_cast<size_t>(c)] =
                    static_cast<uint8_t>(20 + (x + y + 30 * c) / 3);
    double across = 0, beside = 0;
    SeamMeasure whole(width, height, tile, tile);
    whole.Add(picture.data(), height);
    EXPECT_TRUE(whole.Seamless(&across, &beside)) << across << " " << beside;
    // One tile's band 4 % brighter.
    for (int y = 2 * tile; y < 3 * tile; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                uint8_t& v = picture[(static_cast<size_t>(y * width + x)) * 4 + static_cast<size_t>(c)];
                v = static_cast<uint8_t>(std::min(255, v * 104 / 100));
            }
    SeamMeasure banded(width, height, tile, tile);
    banded.Add(picture.data(), height);
    EXPECT_FALSE(banded.Seamless(&across, &beside)) << across << " " << beside;
}

// 16384 x 16384 on the processor, in tiles of 2048 x 512: every border between tiles
// differs from its neighbours as little as the rows beside it do.
TEST(ToneMode, AToned16384PictureHasNoTileSeams)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(VORNALY_RUN_DIR), 0);
    ResetProgram();
    {
        PictureRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.Start(error, PictureRenderer::Drawing::processor)) << error;
        std::optional<CompositionCode> code = CompositionCode::Read(blobs[4], error);
        ASSERT_TRUE(code) << error;
        code->tone = true;
        code->Show(loadedPictures);
        ASSERT_TRUE(toneMode.on);
        const int side = PictureRenderer::maxSide;
        SeamMeasure measure(side, side, PictureRenderer::tileSide, PictureRenderer::processorTileRows);
        size_t lit = 0;
        auto sink = [&](const uint8_t* rows, int count, std::string&) {
            measure.Add(rows, count);
            for (size_t i = 0; i < static_cast<size_t>(count) * side; i += 97)
                lit += rows[i * 4] + rows[i * 4 + 1] + rows[i * 4 + 2] > 0;
            return true;
        };
        ASSERT_TRUE(renderer.Draw(side, side, sink, error)) << error;
        EXPECT_GT(lit, 1000u) << "the picture crosses the borders";
        double across = 0, beside = 0;
        EXPECT_TRUE(measure.Seamless(&across, &beside)) << "across " << across << ", beside " << beside;
        std::printf("the border most apart: %.3f levels across, %.3f beside\n", across, beside);
        renderer.Stop();
    }
    ResetProgram();
    ASSERT_EQ(chdir(here), 0);
}
