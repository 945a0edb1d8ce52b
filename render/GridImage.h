#pragma once

#include <cstdint>
#include <vector>

// An image made in memory for one cell of an ImageGrid: width x height pixels, 4 bytes
// RGBA each (straight alpha), rows from the top. Empty (no pixels) for a cell that
// stays blank.
struct GridImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Empty() const { return rgba.empty() || width < 1 || height < 1; }

    // The image scaled down, each side by the same factor, to at most maxSide pixels
    // on its longer side, each pixel the average of the pixels it covers (an image
    // already that small is copied as it is). rgba holds width x height pixels.
    static GridImage Shrunk(const uint8_t* rgba, int width, int height, int maxSide);
};
