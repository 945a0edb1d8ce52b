#include <gtest/gtest.h>

#include <sys/stat.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fractal/CompositionCode.h"
#include "support/PngFile.h"
#include "tests/kit/ToolRun.h"

namespace {

// The code that the tool printed on its "code: " line; empty when there is none.
std::string PrintedCode(const std::string& out)
{
    const std::string prefix = "code: ";
    size_t at = out.find(prefix);
    if (at == std::string::npos)
        return "";
    size_t end = out.find('\n', at);
    return out.substr(at + prefix.size(), end - at - prefix.size());
}

PngFile ReadPng(const std::string& path)
{
    std::string error;
    std::optional<PngFile> png = PngFile::Read(path, error, size_t{1} << 32);
    EXPECT_TRUE(png) << path << ": " << error;
    return png ? *png : PngFile{};
}

// Where the lit pixels of a picture lie, in units of its own width.
struct Framing {
    double left = 0, right = 0, top = 0, bottom = 0;
    double centreX = 0, centreY = 0;
};

// The bounding box of the pixels brighter than a threshold and their brightness-weighted
// centre, relative to the picture's size.
Framing FramingOf(const PngFile& png)
{
    uint32_t left = png.width, right = 0, top = png.height, bottom = 0;
    double sum = 0, sumX = 0, sumY = 0;
    for (uint32_t y = 0; y < png.height; ++y) {
        const uint8_t* row = png.pixels.data() + static_cast<size_t>(y) * png.width * 4;
        for (uint32_t x = 0; x < png.width; ++x) {
            int brightness = row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2];
            if (brightness < 60)
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
            sum += brightness;
            sumX += brightness * (x + 0.5);
            sumY += brightness * (y + 0.5);
        }
    }
    double w = png.width, h = png.height;
    if (sum == 0)
        return {};
    return {left / w, right / w, top / h, bottom / h, sumX / sum / w, sumY / sum / h};
}

} // namespace

// The code printed is the picture: read back it names the seeds and generation asked
// for, it sits in the PNG's text chunk, and --code of it draws the same pixels.
TEST(RenderTool, PrintsTheCodeOfTheRenderAndItsPictureDrawsAgainFromIt)
{
    std::string first = TestFile("_a.png");
    std::string second = TestFile("_b.png");
    Result drawn = RunTool("--seeds 7,3,9 --generations 6 --size 480x320 --out " + first, true);
    ASSERT_EQ(drawn.code, 0) << drawn.err;
    std::string text = PrintedCode(drawn.out);
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Read(text, error);
    ASSERT_TRUE(code) << drawn.out << error;
    EXPECT_EQ(code->seeds.transform, 7);
    EXPECT_EQ(code->seeds.mutation, 3);
    EXPECT_EQ(code->seeds.palette, 9);
    EXPECT_EQ(code->generation, 7);

    PngFile png = ReadPng(first);
    ASSERT_NE(png.Text(CompositionCode::pngKeyword), nullptr);
    EXPECT_EQ(*png.Text(CompositionCode::pngKeyword), text);
    ASSERT_NE(png.Text("Software"), nullptr);
    EXPECT_EQ(*png.Text("Software"), "Vornaly");

    Result again = RunTool("--code " + text + " --size 480x320 --out " + second, true);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(PrintedCode(again.out), text);
    PngFile redrawn = ReadPng(second);
    EXPECT_EQ(redrawn.width, 480u);
    EXPECT_EQ(redrawn.height, 320u);
    EXPECT_TRUE(redrawn.pixels == png.pixels);
    // Lower case reads as the same code.
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Result lowered = RunTool("--code " + lower + " --json - --out " + second, true);
    ASSERT_EQ(lowered.code, 0) << lowered.err;
    // Standard output carrying the JSON carries the code in it, not on a line of its own.
    EXPECT_NE(lowered.out.find("\"code\": \"" + text + "\""), std::string::npos) << lowered.out;
    EXPECT_EQ(PrintedCode(lowered.out), "");
}

// The same code gives the same picture at the window's size, run after run.
TEST(RenderTool, ACodeDrawnTwiceGivesTheSamePixels)
{
    Result composed = RunTool("--seeds 123,45,6 --generations 8 --out " + TestFile("_c.png"), true);
    ASSERT_EQ(composed.code, 0) << composed.err;
    std::string text = PrintedCode(composed.out);
    std::vector<PngFile> pictures;
    for (const char* name : {"_d.png", "_e.png"}) {
        Result r = RunTool("--code " + text + " --out " + TestFile(name), true);
        ASSERT_EQ(r.code, 0) << r.err;
        pictures.push_back(ReadPng(TestFile(name)));
    }
    EXPECT_EQ(pictures[0].width, 960u);
    EXPECT_TRUE(pictures[0].pixels == pictures[1].pixels);
    EXPECT_TRUE(pictures[0].pixels == ReadPng(TestFile("_c.png")).pixels);
}

TEST(RenderTool, RefusesBadSizesCodesAndCombinations)
{
    const char* cases[] = {
        "--size 0x960 --out x.png",
        "--size 960x0 --out x.png",
        "--size 16385x16384 --out x.png",
        "--size 16384x16385 --out x.png",
        "--size 960 --out x.png",
        "--size 960x960x2 --out x.png",
        "--size 2049x16 --animate x.webp",
        "--size 16x2049 --frames folder",
        "--code VN1-0000 --out x.png",
        "--code nonsense --out x.png",
        "--code VN1-0004000-1000100-8FC8M6Y-18ZZ3XR-97AKPPC-P0AX38Q-G000004-0S9CJYR-0000080-57C231A-6AHJ043",
        ("--code VN1-0004000-1000100-8FC8M6Y-18ZZ3XR-97AKPPC-P0AX38Q-G000004-0S9CJYR-0000080-57C231A-6AHJ042 "
         "--seeds 1,2,3"),
        "--picture-count 3 --out x.png",
        "--animate",
    };
    for (const char* args : cases) {
        Result r = RunTool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_EQ(Count(r.err, "\n"), 1u) << args << ": " << r.err;
    }
}

// A code made with other pictures still draws, from the pictures here, and says so in
// one line; a picture that cannot be written fails and leaves no file behind.
TEST(RenderTool, DrawsACodeOfOtherPicturesAndReportsAPictureItCannotWrite)
{
    Result composed = RunTool("--seeds 4,1,1 --generations 3 --size 64x64 --out " + TestFile(".png"), true);
    ASSERT_EQ(composed.code, 0) << composed.err;
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Read(PrintedCode(composed.out), error);
    ASSERT_TRUE(code) << error;
    // The same composition's code as version 1 names it: by its picture set's count and
    // hash, here a hash no set has.
    code->byContent = false;
    code->pictures.hash = 0x12345678;
    Result other = RunTool("--code " + code->Text() + " --size 64x64 --out " + TestFile("_other.png"), true);
    EXPECT_EQ(other.code, 0);
    EXPECT_EQ(Count(other.err, "\n"), 1u) << other.err;
    EXPECT_NE(other.err.find("other pictures"), std::string::npos) << other.err;
    EXPECT_TRUE(ReadPng(TestFile("_other.png")).pixels == ReadPng(TestFile(".png")).pixels);

    std::string folder = TestFile("_missing");
    Result unwritable = RunTool("--seeds 4,1,1 --generations 3 --size 64x64 --out " + folder + "/x.png", true);
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_EQ(Count(unwritable.err, "\n"), 1u) << unwritable.err;
    EXPECT_NE(unwritable.err.find(folder), std::string::npos) << unwritable.err;
    EXPECT_EQ(PrintedCode(unwritable.out), "");
}

// One frame per generation, in the WebP and as PNG files; the last frame is the
// picture that --out draws, and each frame file carries its generation's code.
TEST(RenderTool, AnimatesTheGrowthOneFramePerGeneration)
{
    std::string webp = TestFile(".webp");
    std::string frames = TestFile("_frames");
    std::string picture = TestFile(".png");
    Result r = RunTool("--seeds 4,1,1 --generations 5 --size 320x240 --out " + picture + " --animate " + webp +
                           " --frames " + frames,
                       true);
    ASSERT_EQ(r.code, 0) << r.err;

    std::string bytes = ReadFile(webp);
    WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    ASSERT_NE(decoder, nullptr);
    WebPAnimInfo info;
    ASSERT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
    EXPECT_EQ(info.canvas_width, 320u);
    EXPECT_EQ(info.canvas_height, 240u);
    EXPECT_EQ(info.frame_count, 6u);
    int decoded = 0;
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &pixels, &timestamp))
        ++decoded;
    EXPECT_EQ(decoded, 6);
    // The last frame, lossy, still looks like the picture.
    PngFile last = ReadPng(picture);
    double difference = 0;
    for (size_t i = 0; pixels && i < last.pixels.size(); ++i)
        difference += std::abs(pixels[i] - last.pixels[i]);
    EXPECT_LT(difference / static_cast<double>(last.pixels.size()), 4.0);
    WebPAnimDecoderDelete(decoder);

    std::string error;
    for (int generation = 1; generation <= 6; ++generation) {
        std::string name = frames + "/frame-00" + std::to_string(generation) + ".png";
        PngFile frame = ReadPng(name);
        const std::string* text = frame.Text(CompositionCode::pngKeyword);
        ASSERT_NE(text, nullptr) << name;
        std::optional<CompositionCode> code = CompositionCode::Read(*text, error);
        ASSERT_TRUE(code) << error;
        EXPECT_EQ(code->generation, generation);
        if (generation == 6) {
            EXPECT_TRUE(frame.pixels == last.pixels);
        }
    }
}

// Drawn in tiles at 12000 x 12000, the picture is the window's 960 x 960 one scaled up:
// the lit pixels span the same box around the same centre.
TEST(RenderTool, LargeSizeIsTheWindowFramingScaledUp)
{
    std::string big = TestFile("_big.png");
    std::string small = TestFile("_small.png");
    Result a = RunTool("--seeds 4,1,1 --generations 9 --size 12000x12000 --out " + big, true);
    ASSERT_EQ(a.code, 0) << a.err;
    Result b = RunTool("--code " + PrintedCode(a.out) + " --out " + small, true);
    ASSERT_EQ(b.code, 0) << b.err;
    Framing large = FramingOf(ReadPng(big));
    Framing window = FramingOf(ReadPng(small));
    // Two pixels of the 960 x 960 picture.
    const double tolerance = 2.0 / 960;
    EXPECT_NEAR(large.left, window.left, tolerance);
    EXPECT_NEAR(large.right, window.right, tolerance);
    EXPECT_NEAR(large.top, window.top, tolerance);
    EXPECT_NEAR(large.bottom, window.bottom, tolerance);
    EXPECT_NEAR(large.centreX, window.centreX, tolerance);
    EXPECT_NEAR(large.centreY, window.centreY, tolerance);
    EXPECT_GT(window.right - window.left, 0.5);
}

// A picture written in many bands of rows, each deflated apart, is one PNG that libspng
// and ImageMagick both read in full, to the same pixels and the same code.
TEST(RenderTool, APictureOfManyBandsReadsTheSameInLibspngAndImageMagick)
{
    if (std::system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string path = TestFile("_bands.png");
    const std::string raw = TestFile("_bands.rgba");
    Result r = RunTool("--seeds 3,7,1 --size 2500x1700 --out " + path, true);
    ASSERT_EQ(r.code, 0) << r.err;
    const PngFile png = ReadPng(path);
    ASSERT_EQ(png.width, 2500u);
    ASSERT_EQ(png.height, 1700u);
    // -regard-warnings: a bad checksum or a short stream fails the command.
    const std::string command = "convert -regard-warnings " + path + " -depth 8 rgba:" + raw + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string magick = ReadFile(raw);
    ASSERT_EQ(magick.size(), png.pixels.size());
    EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), magick.begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
    const std::string text = TestFile("_bands.txt");
    ASSERT_EQ(std::system(("identify -regard-warnings -format '%[Vornaly code]' " + path + " >" + text).c_str()), 0);
    EXPECT_EQ(ReadFile(text), PrintedCode(r.out));
    // Not all black: the picture has something to compare.
    size_t lit = 0;
    for (size_t i = 0; i < png.pixels.size(); i += 4)
        lit += png.pixels[i] + png.pixels[i + 1] + png.pixels[i + 2] > 0;
    EXPECT_GT(lit, png.pixels.size() / 4 / 10);
}

namespace {

// The "CODE PATH" lines of a batch.
std::vector<std::pair<std::string, std::string>> BatchLines(const std::string& out)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(out);
    for (std::string code, path; in >> code >> path;)
        lines.emplace_back(code, path);
    return lines;
}

} // namespace

// Each picture of a batch is a composition of its own, in a file named after its code
// that holds the code; the same runtime seed makes the same batch again, which goes
// beside the first under suffixed names and leaves its files as they were.
TEST(RenderTool, CountDrawsCompositionsIntoFilesNamedAfterTheirCodes)
{
    const std::string folder = TestFile("_batch");
    const std::string args = "--count 3 --seed 5 --generations 4 --size 96x64 --out " + folder;
    Result first = RunTool(args, true);
    ASSERT_EQ(first.code, 0) << first.err;
    // Standard error is a file here: no progress bar, nothing at all.
    EXPECT_EQ(first.err, "");
    auto lines = BatchLines(first.out);
    ASSERT_EQ(lines.size(), 3u) << first.out;
    EXPECT_EQ(Count(first.out, "\n"), 3u);
    std::vector<std::string> bytes;
    std::string error;
    for (const auto& [code, path] : lines) {
        EXPECT_TRUE(CompositionCode::Read(code, error)) << code << ": " << error;
        EXPECT_EQ(path, folder + "/" + code + ".png");
        PngFile png = ReadPng(path);
        EXPECT_EQ(png.width, 96u);
        EXPECT_EQ(png.height, 64u);
        ASSERT_NE(png.Text(CompositionCode::pngKeyword), nullptr) << path;
        EXPECT_EQ(*png.Text(CompositionCode::pngKeyword), code);
        bytes.push_back(ReadFile(path));
    }
    EXPECT_NE(lines[0].first, lines[1].first);
    EXPECT_NE(lines[1].first, lines[2].first);
    EXPECT_NE(lines[0].first, lines[2].first);

    // The batch's first composition is the one a single run with the seed makes.
    Result single = RunTool("--seed 5 --generations 4 --size 96x64 --out " + TestFile(".png"), true);
    ASSERT_EQ(single.code, 0) << single.err;
    EXPECT_EQ(PrintedCode(single.out), lines[0].first);

    Result again = RunTool(args, true);
    ASSERT_EQ(again.code, 0) << again.err;
    auto second = BatchLines(again.out);
    ASSERT_EQ(second.size(), 3u) << again.out;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(second[i].first, lines[i].first);
        EXPECT_EQ(second[i].second, folder + "/" + lines[i].first + "_2.png");
        EXPECT_EQ(ReadFile(lines[i].second), bytes[i]) << lines[i].second;
        EXPECT_EQ(ReadFile(second[i].second), bytes[i]) << second[i].second;
    }
}

// Pictures that cannot be written (a file size limit of 2 KB; the pictures take 5 KB
// and more) are each named on a line of their own; the batch goes on to the end and
// fails. The limit holds for the file of standard error too, which the lines must fit.
TEST(RenderTool, CountNamesEachPictureThatFailsAndGoesOn)
{
    const std::string folder = TestFile("_limited");
    Result r = RunTool("--count 2 --seed 5 --generations 6 --size 320x320 --out " + folder, true,
                       "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Count(r.err, "\n"), 2u) << r.err;
    EXPECT_NE(r.err.find("picture 1 of 2 VN4-"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("picture 2 of 2 VN4-"), std::string::npos) << r.err;
    // Neither a truncated picture nor a temporary file is left.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(RenderTool, CountRefusesWhatABatchCannotDo)
{
    const std::string folder = TestFile("_refused");
    const std::string cases[] = {
        "--count 0 --out " + folder,
        "--count -1 --out " + folder,
        "--count 10001 --out " + folder,
        "--count two --out " + folder,
        "--count 2",
        "--count 2 --seeds 1,2,3 --out " + folder,
        "--count 2 --animate a.webp --out " + folder,
        "--count 2 --frames f --out " + folder,
        "--count 2 --json - --out " + folder,
        "--count 2 --shard 0/2 --out " + folder,
        "--count 2 --shard 3/2 --out " + folder,
        "--count 2 --shard 1/0 --out " + folder,
        "--count 2 --shard 1 --out " + folder,
        "--count 2 --shard 1/2/3 --out " + folder,
        "--shard 1/2 --out x.png",
        "--count 2 --code "
        "VN1-0004000-1000100-8FC8M6Y-18ZZ3XR-97AKPPC-P0AX38Q-G000004-0S9CJYR-0000080-57C231A-6AHJ042 --out " +
            folder,
    };
    for (const std::string& args : cases) {
        Result r = RunTool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_EQ(Count(r.err, "\n"), 1u) << args << ": " << r.err;
    }
    struct stat info;
    EXPECT_NE(stat(folder.c_str(), &info), 0) << "a refused batch made its folder";
}

// With no pictures to draw with (none in the working folder's pix/ and none installed)
// a drawing or a batch would be black: it fails in one line naming where it looked,
// and writes nothing.
TEST(RenderTool, RefusesToDrawWithoutPictures)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        bool makeFolder;
        const char* otherFile;
    };
    const Case cases[] = {
        {"no pix/ folder", false, nullptr},
        {"an empty pix/", true, nullptr},
        {"a pix/ without PNG files", true, "notes.txt"},
    };
    for (const Case& c : cases) {
        // The installed pictures would be found instead of a missing pix/.
        if (!c.makeFolder && fs::exists(VORNALY_INSTALLED_DATA))
            continue;
        for (const char* args : {"--seed 3 --out x.png", "--count 2 --seed 3 --out batch"}) {
            SCOPED_TRACE(std::string(c.what) + ": " + args);
            const fs::path folder = TestFile("_elsewhere");
            fs::remove_all(folder);
            fs::create_directories(folder);
            if (c.makeFolder)
                fs::create_directories(folder / "pix");
            if (c.otherFile)
                std::ofstream(folder / "pix" / c.otherFile) << "not a picture";
            Result r = RunTool(args, false, "cd " + folder.string() + " && ");
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
            EXPECT_NE(r.err.find("no pictures"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find((folder / "pix").string()), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(folder / "x.png"));
            EXPECT_FALSE(fs::exists(folder / "batch"));
            fs::remove_all(folder);
        }
    }
}

namespace {

// The mean brightness of a picture's pixels, 0..765.
double MeanBrightness(const PngFile& png)
{
    double sum = 0;
    for (size_t i = 0; i + 3 < png.pixels.size(); i += 4)
        sum += png.pixels[i] + png.pixels[i + 1] + png.pixels[i + 2];
    return sum / (static_cast<double>(png.pixels.size()) / 4);
}

} // namespace

// One generation more: the parts it would have, its memory and its times, in "next".
TEST(RenderTool, JsonTellsWhatTheNextGenerationWouldTake)
{
    Result r = RunTool("--seeds 4,1,1 --picture-count 12 --generations 10 --json -");
    ASSERT_EQ(r.code, 0) << r.err;
    // Two transforms: 2^11 parts, the next 2^12 of 24 bytes each.
    EXPECT_NE(r.out.find("\"next\": {\"arrayBytes\": 98304, \"residentBytes\": "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"growSeconds\": "), std::string::npos);
    EXPECT_NE(r.out.find("\"drawSeconds\": "), std::string::npos);
    EXPECT_NE(r.out.find("\"beyondLimit\": false, \"parts\": 4096}"), std::string::npos) << r.out;
}

// A growth that cannot fit under the address-space limit is refused before it starts,
// with the figures, and nothing is drawn.
TEST(RenderTool, GenerationsBeyondTheAddressSpaceLimitAreRefusedBeforeGrowing)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
    const std::string png = TestFile(".png");
    // 2^23 parts and their parents take 288 MiB; the tool's own 200 MiB leave less.
    Result r = RunTool("--seeds 4,1,1 --generations 22 --out " + png, true, "ulimit -v 400000; ");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("vornaly-render: Generation 23 (8388608 parts) not begun: it needs "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("left under the process's limit"), std::string::npos) << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
    struct stat info;
    EXPECT_NE(stat(png.c_str(), &info), 0) << "nothing is drawn";
}

TEST(RenderTool, HighlightLightsTheSubtreeAndDimsTheRest)
{
    const std::string plain = TestFile("_plain.png");
    const std::string lit = TestFile("_lit.png");
    const std::string all = TestFile("_all.png");
    const std::string args = "--seeds 4,1,1 --generations 9 --size 240x240 --out ";
    Result a = RunTool(args + plain, true);
    Result b = RunTool(args + lit + " --highlight 2.1", true);
    Result c = RunTool(args + all + " --highlight 1", true);
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_EQ(PrintedCode(a.out), PrintedCode(b.out)) << "the same picture, differently lit";
    const double plainLight = MeanBrightness(ReadPng(plain));
    const double litLight = MeanBrightness(ReadPng(lit));
    const double halfLight = MeanBrightness(ReadPng(all));
    // A quarter of the parts lit: darker than half of them lit, darker than none dimmed.
    EXPECT_LT(litLight, plainLight);
    EXPECT_LT(litLight, halfLight);
    EXPECT_GT(litLight, 0);

    Result bad = RunTool(args + TestFile("_bad.png") + " --highlight 3", true);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("--highlight: the address '3' holds '3': its digits are 1 to 2"), std::string::npos)
        << bad.err;
}
