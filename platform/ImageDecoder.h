#pragma once

#include <cstdint>
#include <vector>

// Decodes picture files held in memory.
class ImageDecoder {
public:
    // 8 bits per channel RGBA, straight (not premultiplied) alpha, rows from the top.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    // False, with the image untouched, when the bytes are not a picture this decoder reads.
    static bool Decode(const std::vector<uint8_t>& bytes, Image* image);
};
