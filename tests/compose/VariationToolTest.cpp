#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fractal/CompositionCode.h"
#include "fractal/PictureSetFingerprint.h"
#include "support/PngFile.h"
#include "tests/kit/ToolRun.h"

namespace fs = std::filesystem;

namespace {

PngFile ReadPng(const std::string& path)
{
    std::string error;
    std::optional<PngFile> png = PngFile::Read(path, error);
    EXPECT_TRUE(png) << path << ": " << error;
    return png ? *png : PngFile{};
}

struct Line {
    std::string code, path, label;
};

// The lines "CODE PATH WHAT CHANGED" that --variations prints.
std::vector<Line> VariationLines(const std::string& out)
{
    std::vector<Line> lines;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        const size_t first = text.find(' ');
        const size_t second = text.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        lines.push_back({text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)});
    }
    return lines;
}

// A white picture of a ring of the given radius, with its shape in the alpha channel,
// as the program's own pictures are; its bytes differ by the radius.
std::vector<uint8_t> RingPicture(int radius)
{
    PngFile png;
    png.width = png.height = 64;
    png.pixels.assign(64 * 64 * 4, 255);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            png.pixels[static_cast<size_t>(y * 64 + x) * 4 + 3] = std::fabs(d - radius) < 4 ? 255 : 0;
        }
    }
    std::string error;
    return png.Encode(error);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A version-3 code of three transforms, the first two of which show the ring pictures.
std::string CodeShowing(uint32_t ring, uint32_t otherRing, uint32_t ownPicture)
{
    CompositionCode code;
    code.varied = true;
    code.generation = 9;
    code.zoom = 0.5;
    code.genome.count = 3;
    code.genome.transforms[0] = PART{0, -200, 100, 0.7853982f, 0.6f, 0};
    code.genome.transforms[1] = PART{1, 250, -50, 2.0943952f, 0.55f, 0};
    code.genome.transforms[2] = PART{2, 30, 260, -0.5235988f, 0.58f, 0};
    code.pictureContents[0] = ring;
    code.pictureContents[1] = otherRing;
    code.pictureContents[2] = ownPicture;
    const int32_t start[3] = {200, 90, 140}, step[3] = {9, -13, 5};
    for (int c = 0; c < 3; ++c) {
        code.genome.paletteStart[c] = start[c];
        code.genome.paletteStep[c] = step[c];
    }
    return code.Text();
}

uint32_t ContentOf(const std::vector<uint8_t>& bytes)
{
    return PictureSetFingerprint::ContentHash(bytes.data(), bytes.size());
}

uint32_t ContentOfFile(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    return PictureSetFingerprint::ContentHash(bytes.data(), bytes.size());
}

} // namespace

// Each variation is a numbered file holding its own code, printed with the path and what
// changed; drawn again from its code, the picture is the same, pixel for pixel.
TEST(VariationTool, DrawsVariationsThatTheirCodesDrawAgain)
{
    const std::string folder = TestFile("_variations");
    const std::string empty = TestFile("_no_user_pictures");
    fs::create_directories(empty);
    const std::string env = "XDG_DATA_HOME=" + empty + " ";
    Result r =
        RunTool("--seeds 7,3,9 --generations 5 --variations 4 --strength 3 --size 96x96 --out " + folder, true, env);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<Line> lines = VariationLines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    std::string error;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        SCOPED_TRACE(line.code);
        std::optional<CompositionCode> code = CompositionCode::Read(line.code, error);
        ASSERT_TRUE(code) << error;
        EXPECT_TRUE(code->varied);
        EXPECT_EQ(line.path, folder + "/variation-0" + std::to_string(i + 1) + ".png");
        EXPECT_FALSE(line.label.empty());
        const PngFile png = ReadPng(line.path);
        ASSERT_NE(png.Text(CompositionCode::pngKeyword), nullptr);
        EXPECT_EQ(*png.Text(CompositionCode::pngKeyword), line.code);

        const std::string again = TestFile("_again.png");
        Result drawn = RunTool("--code " + line.code + " --size 96x96 --out " + again, true, env);
        ASSERT_EQ(drawn.code, 0) << drawn.err;
        EXPECT_NE(drawn.out.find("code: " + line.code), std::string::npos) << drawn.out;
        EXPECT_TRUE(ReadPng(again).pixels == png.pixels);
    }
    // The same parent, strength and count make the same variations.
    Result second =
        RunTool("--seeds 7,3,9 --generations 5 --variations 4 --strength 3 --size 96x96 --out " + folder, true, env);
    ASSERT_EQ(second.code, 0) << second.err;
    const std::vector<Line> again = VariationLines(second.out);
    ASSERT_EQ(again.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again[i].code, lines[i].code);
        EXPECT_EQ(again[i].label, lines[i].label);
        // Beside the first files, which stay.
        EXPECT_EQ(again[i].path, folder + "/variation-0" + std::to_string(i + 1) + "_2.png");
    }
    // Variations of a variation: its code is a parent like any other.
    Result children = RunTool("--code " + lines[0].code + " --variations 2 --size 64x64 --out " + folder, true, env);
    ASSERT_EQ(children.code, 0) << children.err;
    EXPECT_EQ(VariationLines(children.out).size(), 2u);
}

// A version-3 code finds its pictures by content among the user's (and --pictures),
// wherever they come in the order: added, removed and renamed pictures leave its
// picture as it was. A picture it lacks is named, and nothing is drawn.
TEST(VariationTool, ACodeKeepsItsPictureWhateverTheUsersPicturesAround)
{
    const std::string home = TestFile("_home");
    const std::string pix = home + "/vornaly/pix";
    fs::remove_all(home);
    fs::create_directories(pix);
    const std::vector<uint8_t> ringA = RingPicture(12), ringB = RingPicture(22), other = RingPicture(28);
    WriteBytes(pix + "/ring-a.png", ringA);
    WriteBytes(pix + "/ring-b.png", ringB);
    const std::string env = "XDG_DATA_HOME=" + home + " ";
    const std::string code =
        CodeShowing(ContentOf(ringA), ContentOf(ringB), ContentOfFile(std::string(VORNALY_RUN_DIR) + "/pix/gem.png"));
    ASSERT_LT(code.size(), 250u);

    auto draw = [&](const std::string& extra, const std::string& name) {
        const std::string path = TestFile(name);
        Result r = RunTool("--code " + code + " --size 128x128 --out " + path + extra, true, env);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? ReadPng(path).pixels : std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> first = draw("", "_first.png");
    ASSERT_FALSE(first.empty());

    // Pictures added before and after them in the order, and one renamed.
    WriteBytes(pix + "/0-first.png", other);
    WriteBytes(pix + "/zz-last.png", RingPicture(5));
    fs::rename(pix + "/ring-a.png", pix + "/renamed.png");
    EXPECT_TRUE(draw("", "_added.png") == first);
    // Others removed again, and the code's own moved into a folder given with --pictures.
    fs::remove(pix + "/0-first.png");
    const std::string more = TestFile("_more");
    fs::create_directories(more);
    fs::rename(pix + "/ring-b.png", more + "/b.png");
    EXPECT_TRUE(draw(" --pictures " + more, "_moved.png") == first);

    // Without ring B anywhere: its content is named, and no file is written.
    const std::string missing = TestFile("_missing.png");
    Result r = RunTool("--code " + code + " --size 128x128 --out " + missing, true, env);
    EXPECT_EQ(r.code, 1);
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08X", ContentOf(ringB));
    EXPECT_NE(r.err.find(std::string("A picture of the code is missing: content ") + hash), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(missing));
}

TEST(VariationTool, RefusesWhatVariationsCannotDo)
{
    struct Case {
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {"--variations 3", "--variations needs --out DIR"},
        {"--variations 0 --out x", "--variations needs a whole number 1..1000"},
        {"--variations 2 --strength 5 --out x", "--strength needs a whole number 1..4"},
        {"--variations 2 --count 2 --out x", "--variations draws pictures of its own"},
        {"--pictures", "--pictures needs a value"},
        {"--code VN3-00AFZ0000000-000000000000-000000000000-000003ZH3TW5-3TW53V021XTR-WQ69Q4XHS7NC-7DM0011WB000-"
         "82KRTDHZ4FBG-NJERWDFP47W0-00GT0000C19W-D6RZG0000S7C-EXV31VY0008A-800020NHBBPF-RW53V0G --json -",
         "--code of a variation (VN3) draws only"},
    };
    for (const Case& c : cases) {
        Result r = RunTool(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
    }
}

namespace {

// The code a run printed on its line "code: CODE".
std::string PrintedCode(const std::string& out)
{
    const size_t at = out.find("code: ");
    return at == std::string::npos ? std::string() : out.substr(at + 6, out.find('\n', at) - at - 6);
}

// The figures of a run's JSON: all but the code and the measured rates of "next".
std::string Figures(const std::string& json)
{
    const size_t from = json.find("\"seeds\"");
    const size_t to = json.find("\"next\"");
    return from == std::string::npos || to == std::string::npos ? std::string() : json.substr(from, to - from);
}

} // namespace

// A composition of seeds has a version-4 code, which names its pictures by content: the
// user's pictures added, renamed or reordered, the code draws the same picture, prints
// itself again and writes the same figures. A picture it lacks is named, and nothing is
// drawn.
TEST(ContentCodeTool, ACodeOfSeedsKeepsItsPictureWhateverTheUsersPicturesAround)
{
    const std::string home = TestFile("_seeds_home");
    const std::string pix = home + "/vornaly/pix";
    fs::remove_all(home);
    fs::create_directories(pix);
    const std::string env = "XDG_DATA_HOME=" + home + " ";
    const std::string firstPath = TestFile("_seeds_first.png");
    Result made = RunTool("--seeds 7,3,9 --generations 4 --size 96x96 --out " + firstPath + " --json -", true, env);
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string code = made.out.substr(made.out.find("\"code\": \"") + 9, 123);
    ASSERT_EQ(code.substr(0, 4), "VN4-");
    std::string error;
    ASSERT_TRUE(CompositionCode::Read(code, error)) << error;
    const std::vector<uint8_t> first = ReadPng(firstPath).pixels;

    // Pictures of the user's added, one of them first in the order; then renamed.
    WriteBytes(pix + "/0-first.png", RingPicture(12));
    WriteBytes(pix + "/zz-last.png", RingPicture(22));
    for (const char* step : {"added", "renamed"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "renamed")
            fs::rename(pix + "/0-first.png", pix + "/moved.png");
        const std::string path = TestFile(std::string("_seeds_") + step + ".png");
        Result drawn = RunTool("--code " + code + " --size 96x96 --out " + path, true, env);
        ASSERT_EQ(drawn.code, 0) << drawn.err;
        EXPECT_EQ(drawn.err, "");
        EXPECT_EQ(PrintedCode(drawn.out), code);
        EXPECT_TRUE(ReadPng(path).pixels == first);
        Result json = RunTool("--code " + code + " --json -", true, env);
        ASSERT_EQ(json.code, 0) << json.err;
        EXPECT_EQ(Figures(json.out), Figures(made.out));
        EXPECT_NE(Figures(json.out), "");
    }

    // The same composition shown with a user's picture on its first transform, then
    // without that picture.
    CompositionCode withRing = *CompositionCode::Read(code, error);
    const std::vector<uint8_t> ring = RingPicture(30);
    WriteBytes(pix + "/ring.png", ring);
    withRing.pictureContents[0] = ContentOf(ring);
    const std::string ringPath = TestFile("_seeds_ring.png");
    Result shown = RunTool("--code " + withRing.Text() + " --size 96x96 --out " + ringPath, true, env);
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_FALSE(ReadPng(ringPath).pixels == first);
    fs::remove(pix + "/ring.png");
    const std::string missing = TestFile("_seeds_missing.png");
    Result r = RunTool("--code " + withRing.Text() + " --size 96x96 --out " + missing, true, env);
    EXPECT_EQ(r.code, 1);
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08X", ContentOf(ring));
    EXPECT_NE(r.err.find(std::string("A picture of the code is missing: content ") + hash), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(missing));
}
