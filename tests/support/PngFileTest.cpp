/*
 * Tests the picture type that turns RGBA pixels and text entries into PNG bytes and back. Small
 * builds a fixed 3 x 2 picture with two text entries, and Bytes encodes it, reporting the
 * encoder's reason if that fails. Tests cover a round trip through memory, replacing a text entry,
 * grey files read as RGBA, and malformed or oversized input refused with a reason. They also cover
 * pictures or keywords a PNG cannot hold. The PngFiles fixture gives each file test a fresh folder
 * for WriteNew and Read, including an existing file, a missing folder and a disk that fills part
 * way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <spng.h>

#include "support/PngFile.h"

namespace {

// Three by two pixels, every channel different, alpha from clear to opaque.
PngFile Small()
{
    PngFile png;
    png.width = 3;
    png.height = 2;
    // Each of the six pixels gets four bytes; for example, i = 5 gives 50, 195, 25 and alpha 255,
    // and i = 0 gives alpha 0.
    for (int i = 0; i < 6; ++i)
        png.pixels.insert(png.pixels.end(), {uint8_t(10 * i), uint8_t(200 - i), uint8_t(i * i), uint8_t(51 * i)});
    png.SetText("Vornaly code", "VN1-0123456-ABCDEFG");
    png.SetText("Software", "Vornaly");
    return png;
}

std::vector<uint8_t> Bytes(const PngFile& png)
{
    std::string error;
    std::vector<uint8_t> bytes = png.Encode(error);
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; on
    // failure the caller gets an empty vector.
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// A folder of its own under the system's temporary folder, removed afterwards.
class PngFiles : public ::testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override
    {
        // The process id and the test's name keep parallel runs and separate tests from sharing a
        // folder, and the remove_all first clears anything left by an earlier crash.
        folder =
            std::filesystem::temp_directory_path() / ("vornaly-png-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    void TearDown() override { std::filesystem::remove_all(folder); }
};

} // namespace

TEST(PngFile, PixelsAndTextsComeBackAsTheyWereWritten)
{
    const PngFile png = Small();
    std::vector<uint8_t> bytes = Bytes(png);
    ASSERT_GT(bytes.size(), 8u);
    // A PNG signature starts with byte 0x89, so "PNG" is bytes 1 to 3.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

    std::string error;
    std::optional<PngFile> back = PngFile::Decode(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 3u);
    EXPECT_EQ(back->height, 2u);
    EXPECT_EQ(back->pixels, png.pixels);
    EXPECT_EQ(back->texts, png.texts);
    ASSERT_NE(back->Text("Software"), nullptr);
    EXPECT_EQ(*back->Text("Software"), "Vornaly");
    // A keyword that was never set gives a null pointer, not an empty string.
    EXPECT_EQ(back->Text("Title"), nullptr);
}

TEST(PngFile, SetTextReplacesTheChunkOfTheSameKeyword)
{
    PngFile png = Small();
    png.SetText("Software", "Vornaly 2");
    // Still two entries: setting an existing keyword overwrites it instead of adding a third.
    EXPECT_EQ(png.texts.size(), 2u);
    EXPECT_EQ(*png.Text("Software"), "Vornaly 2");
}

TEST(PngFile, OtherColourTypesAreReadAsRgba)
{
    // A 2 x 1 grey picture made by the library directly.
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    // Width 2, height 1, 8 bits per sample, grey, and zero for compression, filter and interlace.
    spng_ihdr header = {2, 1, 8, SPNG_COLOR_TYPE_GRAYSCALE, 0, 0, 0};
    ASSERT_EQ(spng_set_ihdr(context.get(), &header), 0);
    const uint8_t grey[2] = {7, 250};
    // The row stride is 2 bytes: one byte per grey pixel.
    ASSERT_EQ(spng_encode_image(context.get(), grey, 2, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    size_t length = 0;
    int result = 0;
    // The library hands back a buffer that the caller releases with free.
    std::unique_ptr<void, decltype(&std::free)> bytes(spng_get_png_buffer(context.get(), &length, &result), std::free);
    ASSERT_TRUE(bytes);

    std::string error;
    std::optional<PngFile> png = PngFile::Decode(bytes.get(), length, error);
    ASSERT_TRUE(png) << error;
    // Each grey value is copied into R, G and B, and the missing alpha becomes opaque 255.
    EXPECT_EQ(png->pixels, (std::vector<uint8_t>{7, 7, 7, 255, 250, 250, 250, 255}));
    EXPECT_TRUE(png->texts.empty());
}

TEST(PngFile, BadFilesAreRefusedWithAReason)
{
    const std::vector<uint8_t> good = Bytes(Small());
    // Each case flips bit 0x40 of one byte in its own copy, so good stays intact for the others.
    auto changed = [&](size_t at) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= 0x40;
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t byteLimit;
    };
    const Case cases[] = {
        {"no bytes", {}, PngFile::defaultByteLimit},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, PngFile::defaultByteLimit},
        {"the signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), PngFile::defaultByteLimit},
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), PngFile::defaultByteLimit},
        {"the end cut off", std::vector<uint8_t>(good.begin(), good.end() - 12), PngFile::defaultByteLimit},
        {"the width changed", changed(18), PngFile::defaultByteLimit},
        {"a pixel byte changed", changed(good.size() - 20), PngFile::defaultByteLimit},
        {"more pixels than allowed", good, 3 * 2 * 4 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(PngFile::Decode(c.bytes.data(), c.bytes.size(), error, c.byteLimit));
        // A refusal must always come with a reason, not just an empty result.
        EXPECT_NE(error, "");
    }
}

TEST(PngFile, PicturesAndTextsThatAPngCannotHoldAreNotWritten)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas capture anything.
        void (*change)(PngFile&);
    };
    const Case cases[] = {
        {"no pixels", [](PngFile& p) { p = PngFile(); }},
        {"a pixel missing", [](PngFile& p) { p.pixels.resize(p.pixels.size() - 4); }},
        {"a byte too many", [](PngFile& p) { p.pixels.push_back(0); }},
        {"an empty keyword", [](PngFile& p) { p.SetText("", "x"); }},
        {"a keyword of 80 characters", [](PngFile& p) { p.SetText(std::string(80, 'k'), "x"); }},
        {"a keyword that starts with a space", [](PngFile& p) { p.SetText(" Title", "x"); }},
        {"a keyword with two spaces", [](PngFile& p) { p.SetText("A  B", "x"); }},
        {"a keyword with a line break", [](PngFile& p) { p.SetText("A\nB", "x"); }},
        {"a text with a NUL", [](PngFile& p) { p.SetText("Title", std::string("a\0b", 3)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PngFile png = Small();
        c.change(png);
        std::string error;
        // An empty vector is how Encode signals failure.
        EXPECT_TRUE(png.Encode(error).empty());
        EXPECT_NE(error, "");
    }
}

TEST_F(PngFiles, AWrittenFileReadsBack)
{
    const std::string path = (folder / "picture.png").string();
    std::string error;
    ASSERT_TRUE(Small().WriteNew(path, error)) << error;
    std::optional<PngFile> back = PngFile::Read(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->pixels, Small().pixels);
    EXPECT_EQ(back->texts, Small().texts);
}

TEST_F(PngFiles, AFileThatExistsIsNeverReplaced)
{
    const std::filesystem::path path = folder / "picture.png";
    // A file is placed at the target first; WriteNew must fail, name the file in its reason and
    // leave the content untouched.
    std::ofstream(path) << "someone's file";
    std::string error;
    EXPECT_FALSE(Small().WriteNew(path.string(), error));
    EXPECT_NE(error.find("picture.png"), std::string::npos) << error;
    std::ifstream in(path);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "someone's file");
}

TEST_F(PngFiles, AFolderThatIsNotThereOrAFullDiskGivesAReasonAndLeavesNoFile)
{
    std::string error;
    // The subfolder "missing" is never created, so the open itself fails.
    const std::filesystem::path missing = folder / "missing" / "picture.png";
    EXPECT_FALSE(Small().WriteNew(missing.string(), error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A file size limit makes write fail as a full disk does, part way through.
    PngFile noise;
    // Random noise barely compresses, so the file's 16384 pixel bytes outgrow the 4096-byte limit;
    // seed 1 keeps runs repeatable.
    noise.width = noise.height = 64;
    std::mt19937 random(1);
    for (int i = 0; i < 64 * 64 * 4; ++i)
        noise.pixels.push_back(static_cast<uint8_t>(random()));
    const std::filesystem::path full = folder / "full.png";
    rlimit before = {};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Only the soft limit is lowered, so the later setrlimit can restore the old value.
    small.rlim_cur = 4096;
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the
    // write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    error.clear();
    bool written = noise.WriteNew(full.string(), error);
    // The limit and handler are restored before any check, so later tests and the test runner's
    // own output are not cut short.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(error, "");
    // A write that fails part way must remove its partial file.
    EXPECT_FALSE(std::filesystem::exists(full));
}

TEST_F(PngFiles, AFileThatIsNotThereOrNotAPngIsRefusedWithItsName)
{
    std::string error;
    EXPECT_FALSE(PngFile::Read((folder / "none.png").string(), error));
    EXPECT_NE(error.find("none.png"), std::string::npos) << error;
    // A readable file that is not a PNG must also be refused, with its name in the reason.
    std::ofstream(folder / "text.png") << "just text";
    EXPECT_FALSE(PngFile::Read((folder / "text.png").string(), error));
    EXPECT_NE(error.find("text.png"), std::string::npos) << error;
}
