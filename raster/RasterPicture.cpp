/*
 * Builds a picture's chain of mipmap levels and samples it as GL samples a linearly filtered
 * texture clamped to the edge. The constructor halves level 0 again and again into `smaller`, then
 * copies every level into `bordered` as floats with a repeated one-texel border, and averages
 * level 0. Sample reads only `bordered`, and SampleMipmapped blends two Sample calls.
 */
#include "raster/RasterPicture.h"

#include <algorithm>
#include <cmath>

namespace {

// The bilinear blend of four texels at (x, y) in texel units of a level, centres at
// half texels, clamped to the edge: r, g, b, a in 0..255.
void Bilinear(const uint8_t* texels, int width, int height, float x, float y, float out[4])
{
    // Texel centres sit at half texels, so moving back half a texel puts texel i's centre at the
    // whole number i, and floor finds the left and top texels of the four.
    x -= 0.5f;
    y -= 0.5f;
    const float left = std::floor(x), top = std::floor(y);
    const float fx = x - left, fy = y - top;
    // The neighbours are clamped, not the position, so the edge texel repeats beyond it: x = 0.25
    // shifts to -0.25, left is -1, and both x0 and x1 become texel 0.
    const int x0 = std::clamp(static_cast<int>(left), 0, width - 1);
    const int x1 = std::clamp(static_cast<int>(left) + 1, 0, width - 1);
    const int y0 = std::clamp(static_cast<int>(top), 0, height - 1);
    const int y1 = std::clamp(static_cast<int>(top) + 1, 0, height - 1);
    const size_t row = static_cast<size_t>(width) * 4;
    const uint8_t* a = texels + static_cast<size_t>(y0) * row + static_cast<size_t>(x0) * 4;
    const uint8_t* b = texels + static_cast<size_t>(y0) * row + static_cast<size_t>(x1) * 4;
    const uint8_t* c = texels + static_cast<size_t>(y1) * row + static_cast<size_t>(x0) * 4;
    const uint8_t* d = texels + static_cast<size_t>(y1) * row + static_cast<size_t>(x1) * 4;
    for (int i = 0; i < 4; ++i) {
        const float upper = a[i] + (b[i] - a[i]) * fx;
        const float lower = c[i] + (d[i] - c[i]) * fx;
        out[i] = upper + (lower - upper) * fy;
    }
}

} // namespace

RasterPicture::RasterPicture(const uint8_t* texels, int width, int height)
{
    if (!texels || width <= 0 || height <= 0)
        return;
    // The smaller levels are counted first so `smaller` is sized once, because the levels keep
    // pointers into it and growing it would move them. For 4 x 2 the levels are 2 x 1 and 1 x 1,
    // which is 12 bytes.
    size_t bytes = 0;
    for (int w = width, h = height; w > 1 || h > 1;) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    }
    smaller.resize(bytes);
    levels.push_back({width, height, texels});
    uint8_t* to = smaller.data();
    while (levels.back().width > 1 || levels.back().height > 1) {
        const Level from = levels.back();
        // Each new texel samples the old level at its own centre scaled up. Halving 8 texels gives
        // step 2, and texel 0 samples x = 1.0, midway between old texels 0 and 1.
        const int w = std::max(1, from.width / 2), h = std::max(1, from.height / 2);
        const float stepX = static_cast<float>(from.width) / static_cast<float>(w);
        const float stepY = static_cast<float>(from.height) / static_cast<float>(h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float texel[4];
                Bilinear(from.texels, from.width, from.height, (static_cast<float>(x) + 0.5f) * stepX,
                         (static_cast<float>(y) + 0.5f) * stepY, texel);
                for (int i = 0; i < 4; ++i)
                    *to++ = static_cast<uint8_t>(texel[i] + 0.5f);
            }
        }
        // `to` has moved past the level just written, so that level starts w x h x 4 bytes back.
        levels.push_back({w, h, to - static_cast<size_t>(w) * static_cast<size_t>(h) * 4});
    }
    size_t floats = 0;
    for (Level& level : levels) {
        level.bordered = floats;
        floats += static_cast<size_t>(level.width + 2) * static_cast<size_t>(level.height + 2) * 4;
    }
    bordered.resize(floats);
    for (const Level& level : levels) {
        const size_t stride = static_cast<size_t>(level.width + 2) * 4;
        // Rows -1 and height, and columns -1 and width, clamp to the nearest edge texel, which
        // gives the repeated border.
        for (int y = -1; y <= level.height; ++y) {
            float* row = bordered.data() + level.bordered + static_cast<size_t>(y + 1) * stride;
            const uint8_t* from = level.texels + static_cast<size_t>(std::clamp(y, 0, level.height - 1)) *
                                                     static_cast<size_t>(level.width) * 4;
            for (int x = -1; x <= level.width; ++x) {
                const uint8_t* texel = from + static_cast<size_t>(std::clamp(x, 0, level.width - 1)) * 4;
                for (size_t c = 0; c < 4; ++c)
                    row[static_cast<size_t>(x + 1) * 4 + c] = static_cast<float>(texel[c]) * (1.0f / 255.0f);
            }
        }
    }
    // Dividing by count x 255 puts each channel of the average in 0..1.
    double sums[4] = {0, 0, 0, 0};
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            sums[c] += texels[i * 4 + static_cast<size_t>(c)];
    for (int c = 0; c < 4; ++c)
        average[c] = static_cast<float>(sums[c] / (static_cast<double>(count) * 255.0));
}

void RasterPicture::Sample(int level, float u, float v, float out[4]) const
{
    // A picture made from null or empty texels has no levels and samples as transparent black.
    if (levels.empty()) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const Level& l = levels[static_cast<size_t>(std::clamp(level, 0, Levels() - 1))];
    // Texel centres at halves and one texel of border about the level: a position within
    // the border's centres blends the edge texel with itself, as clamping to the edge does.
    const float w = static_cast<float>(l.width), h = static_cast<float>(l.height);
    // In bordered coordinates texel i's centre lies at i + 1, so u = (i + 0.5) / w lands on it
    // exactly. u = 0 gives 0.5, an even blend of the border and texel 0, which hold the same
    // value.
    float tx = u * w + 0.5f, ty = v * h + 0.5f;
    // Clamping to 0.5 .. w + 0.5 keeps ix + 1 within border column w + 1. A NaN fails the
    // comparison and becomes 0.5.
    tx = tx >= 0.5f ? std::min(tx, w + 0.5f) : 0.5f;
    ty = ty >= 0.5f ? std::min(ty, h + 0.5f) : 0.5f;
    const int ix = static_cast<int>(tx), iy = static_cast<int>(ty);
    const float fx = tx - static_cast<float>(ix), fy = ty - static_cast<float>(iy);
    const size_t stride = static_cast<size_t>(l.width + 2) * 4;
    const float* a = bordered.data() + l.bordered + static_cast<size_t>(iy) * stride + static_cast<size_t>(ix) * 4;
    const float* b = a + 4;
    const float* c = a + stride;
    const float* d = c + 4;
    for (int i = 0; i < 4; ++i) {
        const float upper = a[i] + (b[i] - a[i]) * fx;
        const float lower = c[i] + (d[i] - c[i]) * fx;
        out[i] = upper + (lower - upper) * fy;
    }
}

void RasterPicture::SampleMipmapped(float lod, float u, float v, float out[4]) const
{
    // Written as a negated comparison so that a NaN level of detail also samples level 0.
    if (!(lod > 0)) {
        Sample(0, u, v, out);
        return;
    }
    const float base = std::floor(lod);
    // Capping at the level count before the conversion keeps a huge lod from overflowing the int.
    // For lod 1.25 this is level 1, blended a quarter of the way toward level 2.
    const int level = static_cast<int>(std::min(base, static_cast<float>(Levels())));
    // At or past the last level there is no pair left to blend, so the smallest level is sampled
    // alone.
    if (level >= Levels() - 1) {
        Sample(Levels() - 1, u, v, out);
        return;
    }
    float next[4];
    Sample(level, u, v, out);
    Sample(level + 1, u, v, next);
    const float f = lod - base;
    for (int i = 0; i < 4; ++i)
        out[i] += (next[i] - out[i]) * f;
}

int RasterPicture::LevelWidth(int level) const
{
    return levels.empty() ? 0 : levels[static_cast<size_t>(std::clamp(level, 0, Levels() - 1))].width;
}

int RasterPicture::LevelHeight(int level) const
{
    return levels.empty() ? 0 : levels[static_cast<size_t>(std::clamp(level, 0, Levels() - 1))].height;
}
