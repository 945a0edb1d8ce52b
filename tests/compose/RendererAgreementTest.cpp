#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "fractal/CompositionCode.h"
#include "support/PngFile.h"
#include "tests/kit/ToolRun.h"

// vornaly-render draws on the processor by default and through GL with --renderer gl;
// both draw the same compositions. Parts a pixel or larger are textured quads in both,
// sampled from the same premultiplied texels and mip levels, so the pictures agree but
// for rounding: GL rounds every blend to 8 bits and llvmpipe approximates the level of
// detail and its filtering, the processor keeps floats and blends the two levels ahead.
//
// The measure: the mean absolute difference per channel over the whole picture, and the
// share of pixels with a channel more than 16 levels apart. Measured on these cases:
// at most 0.6 levels and 1.1 %; the bounds leave room above that, while a picture off
// by a pixel, a wrong blend mode or a wrong colour lands far beyond them.
namespace {

constexpr double maxMeanDifference = 1.0;
constexpr double maxShareApart = 0.025;
constexpr int apart = 16;

struct Agreement {
    double meanDifference = 0;
    double shareApart = 0;
    double shareLit = 0;
};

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

// The code of a composition with its parts drawn `times` as large: few parts of
// hundreds of pixels, over each other.
std::string Enlarged(const std::string& args, double times)
{
    const std::string path = TestFile("_code.png");
    Result r = RunTool(args + " --out " + path, true);
    std::remove(path.c_str());
    const std::string prefix = "code: ";
    const size_t at = r.out.find(prefix);
    EXPECT_NE(at, std::string::npos) << r.err;
    std::string error;
    std::optional<CompositionCode> code =
        CompositionCode::Read(r.out.substr(at + prefix.size(), r.out.find('\n', at) - at - prefix.size()), error);
    EXPECT_TRUE(code) << error;
    if (!code)
        return "";
    code->partScale *= times;
    return "--code " + code->Text();
}

Agreement Compare(const PngFile& a, const PngFile& b)
{
    Agreement result;
    const size_t pixels = static_cast<size_t>(a.width) * a.height;
    double sum = 0;
    size_t farApart = 0, lit = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) {
            int d = std::abs(a.pixels[i * 4 + c] - b.pixels[i * 4 + c]);
            sum += d;
            largest = std::max(largest, d);
        }
        farApart += largest > apart;
        lit += a.pixels[i * 4] + a.pixels[i * 4 + 1] + a.pixels[i * 4 + 2] > 30;
    }
    result.meanDifference = sum / (static_cast<double>(pixels) * 3);
    result.shareApart = static_cast<double>(farApart) / static_cast<double>(pixels);
    result.shareLit = static_cast<double>(lit) / static_cast<double>(pixels);
    return result;
}

} // namespace

TEST(RendererAgreement, ProcessorAndGlDrawTheSameCompositions)
{
    struct Case {
        const char* what;
        std::string args;
    };
    const Case cases[] = {
        {"two transforms, 2^11 parts of a few pixels", "--seeds 4,1,1 --generations 10"},
        {"a lacy composition of 2^13 parts", "--seeds 9,9,9 --generations 12"},
        {"64 parts of a few hundred pixels over each other", Enlarged("--seeds 9,9,9 --generations 5", 40)},
        {"8 parts larger than their pictures (magnified texels)", Enlarged("--seeds 12,5,9 --generations 2", 150)},
        {"wider than one tile: two tiles across", "--seeds 3,7,1 --generations 6 --size 2200x1100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<PngFile> processor = Draw(c.args, TestFile("_cpu.png"));
        std::optional<PngFile> gl = Draw(c.args + " --renderer gl", TestFile("_gl.png"));
        ASSERT_TRUE(processor && gl);
        ASSERT_EQ(processor->width, gl->width);
        ASSERT_EQ(processor->height, gl->height);
        Agreement agreement = Compare(*processor, *gl);
        // Something is drawn: empty pictures would agree too.
        EXPECT_GT(agreement.shareLit, 0.01);
        EXPECT_LE(agreement.meanDifference, maxMeanDifference);
        EXPECT_LE(agreement.shareApart, maxShareApart);
        std::printf("%s: mean difference %.3f levels, %.3f %% of pixels more than %d apart, %.1f %% lit\n", c.what,
                    agreement.meanDifference, agreement.shareApart * 100, apart, agreement.shareLit * 100);
    }
}

// The same picture shifted by one pixel is far outside the bounds: they do catch a
// framing that is off.
TEST(RendererAgreement, APictureOffByOnePixelFallsOutsideTheBounds)
{
    std::optional<PngFile> picture = Draw("--seeds 9,9,9 --generations 12", TestFile("_cpu.png"));
    ASSERT_TRUE(picture);
    PngFile shifted = *picture;
    const size_t row = static_cast<size_t>(picture->width) * 4;
    for (uint32_t y = 0; y < picture->height; ++y)
        for (size_t x = 4; x < row; ++x)
            shifted.pixels[y * row + x] = picture->pixels[y * row + x - 4];
    Agreement agreement = Compare(*picture, shifted);
    EXPECT_TRUE(agreement.meanDifference > maxMeanDifference || agreement.shareApart > maxShareApart)
        << agreement.meanDifference << " " << agreement.shareApart;
}
