// The PNG writer's bands: rows filtered and deflated apart on worker threads and joined
// into one file that decoders read back as the pixels given.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "support/PngFile.h"
#include "support/PngRowEncoder.h"

namespace {

// Pixels that every PNG filter predicts differently: noise, runs, smooth ramps and
// bytes at the ends of their range, so that a wrong prediction shows in the decoding.
std::vector<uint8_t> Pixels(uint32_t width, uint32_t height)
{
    std::mt19937 random(width * 131 + height);
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t{y} * width + x) * 4];
            const uint32_t kind = (x / 7 + y / 5) % 4;
            for (int c = 0; c < 4; ++c)
                p[c] = kind == 0   ? static_cast<uint8_t>(random())
                       : kind == 1 ? uint8_t{0}
                       : kind == 2 ? static_cast<uint8_t>(x * static_cast<uint32_t>(c + 1) + y * 3)
                                   : static_cast<uint8_t>((x + y + static_cast<uint32_t>(c)) % 2 ? 255 : 0);
        }
    return pixels;
}

struct Case {
    const char* what;
    uint32_t width;
    uint32_t height;
    // Rows handed over by each call of WriteRows (the last call takes what is left).
    uint32_t rowsPerCall;
    unsigned threads;
};

// The file's bytes from an encoder handed the rows `rowsPerCall` at a time.
std::vector<uint8_t> Encoded(const Case& c, const std::vector<uint8_t>& pixels, const PngRowEncoder::Texts& texts)
{
    std::string error;
    PngRowEncoder encoder;
    EXPECT_TRUE(encoder.Start(nullptr, c.width, c.height, texts, error, c.threads)) << error;
    for (uint32_t top = 0; top < c.height; top += c.rowsPerCall) {
        const uint32_t count = std::min(c.rowsPerCall, c.height - top);
        EXPECT_TRUE(encoder.WriteRows(pixels.data() + size_t{top} * c.width * 4, count, error)) << error;
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(encoder.Finish(error, &bytes)) << error;
    return bytes;
}

} // namespace

TEST(PngRowEncoder, BandsJoinedInOrderDecodeToThePixelsGiven)
{
    // bandBytes / (width * 4) rows make a band: 2048-wide pictures have 256-row bands.
    const Case cases[] = {
        {"one pixel", 1, 1, 1, 0},
        {"one band, rows one at a time", 37, 29, 1, 0},
        {"many bands on one thread", 2048, 700, 100, 1},
        {"many bands on four threads", 2048, 700, 512, 4},
        {"rows handed over across band boundaries", 2048, 1031, 300, 3},
        {"a band of one row each, rows wider than a band", 600000, 3, 2, 2},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> pixels = Pixels(c.width, c.height);
        const std::vector<uint8_t> bytes = Encoded(c, pixels, {{"Vornaly code", "VN1-X"}, {"Software", "Vornaly"}});
        std::string error;
        std::optional<PngFile> decoded = PngFile::Decode(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(decoded) << c.what << ": " << error;
        EXPECT_EQ(decoded->width, c.width) << c.what;
        EXPECT_EQ(decoded->height, c.height) << c.what;
        EXPECT_TRUE(decoded->pixels == pixels) << c.what;
        ASSERT_NE(decoded->Text("Vornaly code"), nullptr) << c.what;
        EXPECT_EQ(*decoded->Text("Vornaly code"), "VN1-X") << c.what;
        ASSERT_NE(decoded->Text("Software"), nullptr) << c.what;
        EXPECT_EQ(*decoded->Text("Software"), "Vornaly") << c.what;
    }
}

TEST(PngRowEncoder, ThePixelDataIsOneZlibStreamWithTheChecksumOfAllRows)
{
    // zlib checks the joined stream's Adler-32 and its end, which a decoder that stops at
    // the last row need not.
    const Case c = {"four bands", 2048, 1024, 256, 2};
    const std::vector<uint8_t> bytes = Encoded(c, Pixels(c.width, c.height), {});
    std::vector<uint8_t> data;
    size_t chunks = 0;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                                (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) {
            data.insert(data.end(), bytes.begin() + static_cast<long>(at) + 8,
                        bytes.begin() + static_cast<long>(at + 8 + length));
            ++chunks;
        }
        at += 12 + length;
    }
    EXPECT_GE(chunks, 4u);
    std::vector<uint8_t> filtered((size_t{c.width} * 4 + 1) * c.height + 1);
    uLongf length = static_cast<uLongf>(filtered.size());
    EXPECT_EQ(uncompress(filtered.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
    EXPECT_EQ(length, filtered.size() - 1);
}

TEST(PngRowEncoder, AFileStreamGetsTheSameBytesAsMemory)
{
    const Case c = {"three bands", 2048, 600, 512, 2};
    const std::vector<uint8_t> pixels = Pixels(c.width, c.height);
    const std::vector<uint8_t> inMemory = Encoded(c, pixels, {{"Vornaly code", "VN1-X"}});
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string error;
    PngRowEncoder encoder;
    ASSERT_TRUE(encoder.Start(file, c.width, c.height, {{"Vornaly code", "VN1-X"}}, error)) << error;
    ASSERT_TRUE(encoder.WriteRows(pixels.data(), c.height, error)) << error;
    ASSERT_TRUE(encoder.Finish(error)) << error;
    std::vector<uint8_t> written(inMemory.size() + 1);
    std::rewind(file);
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    EXPECT_TRUE(written == inMemory);
}

TEST(PngRowEncoder, AnEncoderLeftUnfinishedStopsItsWorkers)
{
    const Case c = {"unfinished", 2048, 2048, 512, 2};
    const std::vector<uint8_t> pixels = Pixels(c.width, c.height);
    std::string error;
    {
        PngRowEncoder encoder;
        ASSERT_TRUE(encoder.Start(nullptr, c.width, c.height, {}, error)) << error;
        ASSERT_TRUE(encoder.WriteRows(pixels.data(), 1500, error)) << error;
        EXPECT_FALSE(encoder.Finish(error));
        EXPECT_EQ(error, "the PNG is missing rows");
    }
    PngRowEncoder encoder;
    ASSERT_TRUE(encoder.Start(nullptr, c.width, c.height, {}, error)) << error;
    EXPECT_FALSE(encoder.WriteRows(pixels.data(), c.height + 1, error));
    EXPECT_EQ(error, "more rows than the picture has");
}
