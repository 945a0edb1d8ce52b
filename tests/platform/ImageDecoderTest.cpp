/*
 * Checks ImageDecoder::Decode on PNGs encoded in memory. Colour and grey pictures must come back
 * as straight RGBA, rows from the top. Bytes that are not a whole PNG must be refused without
 * touching the output image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/ImageDecoder.h"

namespace {

// stbi_write_png_to_func hands over the encoded bytes in chunks; the lambda appends each chunk to
// the vector given as context. The stride width * channels means unpadded rows.
std::vector<uint8_t> EncodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, width, height, channels, pixels.data(), width * channels);
    return png;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

TEST(ImageDecoder, PngDecodesToStraightRgbaRowsFromTheTop)
{
    // Two rows of two pixels: a half-transparent red over opaque blue on top, green
    // and fully transparent white below.
    std::vector<uint8_t> rgba = {255, 0, 0, 128, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 0};
    ImageDecoder::Image image;
    ASSERT_TRUE(ImageDecoder::Decode(EncodePng(2, 2, 4, rgba), &image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    // The half-transparent red comes back as 255, 0, 0, 128, so the colour is not premultiplied by
    // its alpha.
    EXPECT_EQ(image.rgba, rgba);
}

TEST(ImageDecoder, GreyPngGetsOpaqueAlphaAndEqualChannels)
{
    ImageDecoder::Image image;
    ASSERT_TRUE(ImageDecoder::Decode(EncodePng(3, 1, 1, {0, 100, 255}), &image));
    // Each grey value is copied to all three channels with alpha 255: 100 becomes 100, 100, 100,
    // 255.
    EXPECT_EQ(image.rgba, (std::vector<uint8_t>{0, 0, 0, 255, 100, 100, 100, 255, 255, 255, 255, 255}));
}

TEST(ImageDecoder, BytesThatAreNoPictureAreRefusedAndLeaveTheImageAlone)
{
    std::vector<uint8_t> png = EncodePng(4, 4, 4, std::vector<uint8_t>(64, 200));
    // The first half of a valid PNG, so the bytes begin like a real picture but end early.
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c :
         {Case{"empty", {}}, Case{"text", Bytes("just some text, no picture")},
          Case{"signature only", Bytes("\x89PNG\r\n\x1a\n not really")}, Case{"truncated", truncated}}) {
        SCOPED_TRACE(c.name);
        ImageDecoder::Image image;
        // A marker value: a refused decode must leave it at 7 and rgba empty.
        image.width = 7;
        EXPECT_FALSE(ImageDecoder::Decode(c.bytes, &image));
        EXPECT_EQ(image.width, 7);
        EXPECT_TRUE(image.rgba.empty());
    }
}
