#pragma once

#include <cstdint>
#include <vector>

// Decodes PNG pictures held in memory, through PngFile (libspng). Only PNG is read:
// any other format, even under a .png name, is no picture. The signature and the
// header's size are checked before any pixel is decoded, so a file declaring more
// than kMaxSide pixels on a side is refused at the cost of reading its header. Every
// colour type, bit depth and interlacing decodes; transparency chunks apply; no
// gamma correction is made.
class ImageDecoder {
public:
    // 8 bits per channel RGBA, straight (not premultiplied) alpha, rows from the top.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    static constexpr uint32_t kMaxSide = 8192;

    // False, with the image untouched, when the bytes are not a PNG picture of at
    // most kMaxSide x kMaxSide pixels that decodes whole.
    static bool Decode(const std::vector<uint8_t>& bytes, Image* image);
    // Weights each texel's colour by its alpha, rounded to the nearest level, as the
    // textures drawn with premultiplied colours hold them.
    static void Premultiply(Image* image);
};
