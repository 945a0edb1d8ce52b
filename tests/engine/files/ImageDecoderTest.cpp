/*
 * Checks ImageDecoder::Decode, which turns PNG bytes into 8-bit RGBA pixels with a width and a
 * height. The test pictures are built two ways: by stb's PNG and BMP writers, and by PngFile,
 * which assembles chunks by hand with correct checksums so that headers, bit depths, palettes and
 * interlacing can be set freely. One parameterised suite compares every decoded pixel. Further
 * tests cover the side limit, huge headers and bytes that are no PNG, where Decode must return
 * false and leave the image's width and pixels as they were.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/files/ImageDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes* out, const Bytes& more)
{
    out->insert(out->end(), more.begin(), more.end());
}

// Writes the four bytes most significant first, the order in which PNG stores lengths and
// checksums.
void AppendBigEndian(Bytes* out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8_t>(value >> shift));
}

// The CRC-32 that PNG stores after each chunk, worked bit by bit from an all-ones start and
// inverted at the end.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes Zlib(const Bytes& raw)
{
    Bytes out = {0x78, 0x01};
    size_t at = 0;
    // Each stored block holds at most 65535 bytes and starts with a byte marking whether it is the
    // last, then the length and its complement, low byte first. The do-while still writes one
    // last, empty block for empty input.
    do {
        size_t length = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + length));
        at += length;
    } while (at < raw.size());
    // The Adler-32 sum that zlib appends, written most significant byte first.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    AppendBigEndian(&out, (b << 16) | a);
    return out;
}

// A PNG file built chunk by chunk, so that headers can say what no encoder would write.
class PngFile {
public:
    // Writes the PNG signature and an IHDR chunk: width, height, bit depth, colour type, then the
    // compression, filter and interlace bytes.
    PngFile(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType, bool interlaced = false)
    {
        bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        Bytes header;
        AppendBigEndian(&header, width);
        AppendBigEndian(&header, height);
        Append(&header, {bitDepth, colourType, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
        Chunk("IHDR", header);
    }

    // Appends one chunk as data length, type, data and a CRC over type and data; it returns *this
    // so that chunks can be chained before Finish.
    PngFile& Chunk(const char* type, const Bytes& data)
    {
        AppendBigEndian(&bytes, static_cast<uint32_t>(data.size()));
        size_t start = bytes.size();
        bytes.insert(bytes.end(), type, type + 4);
        Append(&bytes, data);
        AppendBigEndian(&bytes, Crc32(bytes.data() + start, bytes.size() - start));
        return *this;
    }

    // The scanlines as the file stores them (each led by its filter byte; for an
    // interlaced picture, pass after pass), and the end.
    Bytes Finish(const Bytes& scanlines)
    {
        Chunk("IDAT", Zlib(scanlines));
        Chunk("IEND", {});
        return bytes;
    }

private:
    Bytes bytes;
};

// The PNG colour type numbers.
constexpr uint8_t kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;

// Encodes with stb as PNG, or as BMP for a picture that Decode must refuse.
Bytes EncodeWithStb(int width, int height, int channels, const Bytes& pixels, bool bmp = false)
{
    Bytes out;
    auto write = [](void* context, void* data, int size) {
        auto* into = static_cast<Bytes*>(context);
        into->insert(into->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (bmp)
        stbi_write_bmp_to_func(write, &out, width, height, channels, pixels.data());
    else
        stbi_write_png_to_func(write, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

struct DecodeCase {
    const char* name;
    Bytes png;
    int width, height;
    Bytes rgba;
};

// gtest prints a failing parameter by its name instead of by its bytes.
void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DecodesToRgba8 : public ::testing::TestWithParam<DecodeCase> {};

// Tiny pictures of every colour type, several bit depths and Adam7 interlacing.
INSTANTIATE_TEST_SUITE_P(
    ColourTypesAndDepths, DecodesToRgba8,
    ::testing::Values(
        // Two rows from the top: half-transparent red and opaque blue, then green and
        // fully transparent white; straight alpha, as stored.
        DecodeCase{"Rgba8",
                   EncodeWithStb(2, 2, 4, {255, 0, 0, 128, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 0}),
                   2,
                   2,
                   {255, 0, 0, 128, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 0}},
        DecodeCase{"Rgba16TakesTheHighByte",
                   PngFile(1, 1, 16, kRgba).Finish({0, 0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00, 0x40, 0x40}),
                   1,
                   1,
                   {255, 128, 0, 64}},
        DecodeCase{"Grey1", PngFile(8, 1, 1, kGrey).Finish({0, 0b10100000}), 8, 1, {255, 255, 255, 255, 0, 0, 0, 255,
                                                                                    255, 255, 255, 255, 0, 0, 0, 255,
                                                                                    0,   0,   0,   255, 0, 0, 0, 255,
                                                                                    0,   0,   0,   255, 0, 0, 0, 255}},
        DecodeCase{"Grey16", PngFile(1, 1, 16, kGrey).Finish({0, 0x80, 0x80}), 1, 1, {128, 128, 128, 255}},
        DecodeCase{"GreyAlpha8IsWhiteOnAlphaAsThePicturesAre",
                   PngFile(2, 1, 8, kGreyAlpha).Finish({0, 255, 0, 255, 200}),
                   2,
                   1,
                   {255, 255, 255, 0, 255, 255, 255, 200}},
        DecodeCase{"Palette2WithTransparentEntry",
                   PngFile(3, 1, 2, kPalette)
                       .Chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90})
                       .Chunk("tRNS", {0})
                       .Finish({0, 0b00011000}),
                   3,
                   1,
                   {10, 20, 30, 0, 40, 50, 60, 255, 70, 80, 90, 255}},
        DecodeCase{"RgbWithTransparentColour",
                   PngFile(2, 1, 8, kRgb).Chunk("tRNS", {0, 1, 0, 2, 0, 3}).Finish({0, 1, 2, 3, 9, 9, 9}),
                   2,
                   1,
                   {1, 2, 3, 0, 9, 9, 9, 255}},
        // 2 x 2 in Adam7: pass 1 holds (0, 0), pass 6 holds (1, 0), pass 7 the second row.
        DecodeCase{"InterlacedRgb8",
                   PngFile(2, 2, 8, kRgb, true).Finish({0, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 4, 4, 4}),
                   2,
                   2,
                   {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255}}),
    [](const auto& test) { return std::string(test.param.name); });

// Decode must succeed and give exactly the expected size and RGBA bytes. In the cases, 16-bit
// samples keep their high byte (0x80 0x80 gives 128), a 1-bit grey 1 is white, palette entry 0
// turns transparent through a one-byte tRNS, and the RGB colour 1, 2, 3 turns transparent because
// tRNS names it.
TEST_P(DecodesToRgba8, GivesEveryPixel)
{
    const DecodeCase& c = GetParam();
    ImageDecoder::Image image;
    ASSERT_TRUE(ImageDecoder::Decode(c.png, &image));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.rgba, c.rgba);
}

// Whole, valid RGBA scanlines of a width x height picture, every channel 7.
Bytes Scanlines(uint32_t width, uint32_t height)
{
    // Each row is filter byte 0 (none), then width x 4 bytes of 7.
    Bytes raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), static_cast<size_t>(width) * 4, 7);
    }
    return raw;
}

// A picture as large as allowed on either side decodes; one pixel more is refused
// although its data is whole and valid.
TEST(ImageDecoder, SidesUpToTheLimitDecodeAndOnePixelMoreIsRefused)
{
    // The data is whole and valid at each size, so only the size can cause a refusal; on success
    // rgba holds width x height x 4 bytes, on failure none.
    const uint32_t limit = ImageDecoder::kMaxSide;
    struct Case {
        const char* name;
        uint32_t width, height;
        bool decodes;
    };
    for (Case c : {Case{"as wide as allowed", limit, 1, true}, Case{"as high as allowed", 1, limit, true},
                   Case{"one too wide", limit + 1, 1, false}, Case{"one too high", 1, limit + 1, false}}) {
        SCOPED_TRACE(c.name);
        ImageDecoder::Image image;
        EXPECT_EQ(
            ImageDecoder::Decode(PngFile(c.width, c.height, 8, kRgba).Finish(Scanlines(c.width, c.height)), &image),
            c.decodes);
        EXPECT_EQ(image.rgba.size(), c.decodes ? static_cast<size_t>(c.width) * c.height * 4 : 0u);
    }
}

// Headers declaring gigabytes, with a few bytes of data behind them: refused from the
// header, without asking for the memory their pixels would take.
TEST(ImageDecoder, HugeHeadersAreRefused)
{
    // The data behind each header is a single five-byte scanline, and rgba must stay empty.
    struct Case {
        const char* name;
        uint32_t width, height;
        uint8_t bitDepth;
    };
    for (Case c : {Case{"30000 x 30000", 30000, 30000, 8}, Case{"64 x 16711487 at 16 bits", 64, 16711487, 16},
                   Case{"4294967295 wide", 0xFFFFFFFFu, 1, 8}}) {
        SCOPED_TRACE(c.name);
        ImageDecoder::Image image;
        EXPECT_FALSE(
            ImageDecoder::Decode(PngFile(c.width, c.height, c.bitDepth, kRgba).Finish({0, 1, 2, 3, 4}), &image));
        EXPECT_TRUE(image.rgba.empty());
    }
}

TEST(ImageDecoder, BytesThatAreNoPngPictureAreRefusedAndLeaveTheImageAlone)
{
    // badChecksum flips byte 30, which lies in the IHDR chunk's CRC: signature, length, type and
    // 13 data bytes take bytes 0 to 28, so the CRC spans 29 to 32.
    Bytes png = EncodeWithStb(4, 4, 4, Bytes(64, 200));
    Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    Bytes badChecksum = png;
    badChecksum[30] ^= 0xFF;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    for (const Case& c :
         {Case{"empty", {}}, Case{"text", Text("just some text, no picture")},
          Case{"signature only", Text("\x89PNG\r\n\x1a\n not really")}, Case{"truncated", truncated},
          Case{"damaged header", badChecksum}, Case{"BMP", EncodeWithStb(4, 4, 4, Bytes(64, 200), true)},
          Case{"zero width", PngFile(0, 1, 8, kRgba).Finish({0, 1, 2, 3, 4})}}) {
        SCOPED_TRACE(c.name);
        ImageDecoder::Image image;
        // A width of 7 set beforehand must survive each refusal.
        image.width = 7;
        EXPECT_FALSE(ImageDecoder::Decode(c.bytes, &image));
        EXPECT_EQ(image.width, 7);
        EXPECT_TRUE(image.rgba.empty());
    }
}

} // namespace
