/*
 * Shrinks an RGBA image so that its longer side is at most maxSide, averaging each output pixel
 * over the box of source pixels it covers. An image that already fits is copied unchanged, and
 * null data or a size below 1 gives an empty image.
 */
#include "render/GridImage.h"

#include <algorithm>

GridImage GridImage::Shrunk(const uint8_t* rgba, int width, int height, int maxSide)
{
    GridImage out;
    if (!rgba || width < 1 || height < 1 || maxSide < 1)
        return out;
    const int longer = std::max(width, height);
    if (longer <= maxSide) {
        out.width = width;
        out.height = height;
        out.rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        return out;
    }
    // Both sides scale by the same ratio in 64-bit arithmetic, rounding down but never to 0: 1000
    // x 10 with maxSide 100 becomes 100 x 1.
    out.width = std::max(1, static_cast<int>(static_cast<int64_t>(width) * maxSide / longer));
    out.height = std::max(1, static_cast<int>(static_cast<int64_t>(height) * maxSide / longer));
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        // The source rows and columns this pixel covers: every source pixel falls in one.
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * height / out.height);
        // Each box spans at least one source row and one column. For 1000 x 10 into 100 x 1, pixel
        // x covers columns 10x to 10x + 9 and all 10 rows, 100 source pixels in all.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = static_cast<int>(static_cast<int64_t>(x) * width / out.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * width / out.width));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* row =
                    rgba + (static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
                for (int sx = x0; sx < x1; ++sx, row += 4)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += row[c];
            }
            const uint64_t count = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            uint8_t* to =
                &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4];
            // Adding half the count before dividing rounds the mean to the nearest value.
            for (int c = 0; c < 4; ++c)
                to[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}
