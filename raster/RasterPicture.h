#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture as the processor draws it: premultiplied RGBA texels with the chain of
// smaller levels that GL's mipmap generation makes (each level half the one before,
// rounded down, at least 1, filtered linearly from it, 8 bits a channel), sampled as a
// texture is with linear filtering, clamped to the edge. Level 0 is borrowed: the
// texels given must outlive the picture. Sampling reads a float copy of every level,
// some four times the bytes of the texels.
class RasterPicture {
public:
    RasterPicture() = default;
    // width x height texels, four bytes each, rows from the top; builds the levels.
    RasterPicture(const uint8_t* texels, int width, int height);
    // The levels point into the picture's own storage, which a move takes along.
    RasterPicture(const RasterPicture&) = delete;
    RasterPicture& operator=(const RasterPicture&) = delete;
    RasterPicture(RasterPicture&&) noexcept = default;
    RasterPicture& operator=(RasterPicture&&) noexcept = default;

    int Width() const { return levels.empty() ? 0 : levels[0].width; }
    int Height() const { return levels.empty() ? 0 : levels[0].height; }
    int Levels() const { return static_cast<int>(levels.size()); }

    // The average of level 0's texels, each channel 0..1: a premultiplied colour, so
    // the colour weighted by coverage, and the coverage itself.
    const float* Average() const { return average; }

    // Bilinear sample of a level at (u, v), 0..1 across the picture; out gets r, g,
    // b, a in 0..1. The level is clamped to those there are.
    void Sample(int level, float u, float v, float out[4]) const;
    // As GL_LINEAR_MIPMAP_LINEAR with the given level of detail (log2 of texels per
    // pixel): level 0 when it is 0 or less, else the two levels about it, blended.
    void SampleMipmapped(float lod, float u, float v, float out[4]) const;

    // The size of a level (clamped to those there are).
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;

private:
    struct Level {
        int width;
        int height;
        const uint8_t* texels;
        // Where the level starts in `bordered`.
        size_t bordered = 0;
    };
    std::vector<Level> levels;
    // Levels 1 and up, one after the other.
    std::vector<uint8_t> smaller;
    // Every level as floats in 0..1, (width + 2) x (height + 2) texels with the edge
    // texels repeated one texel around, for sampling without clamping or converting.
    std::vector<float> bordered;
    float average[4] = {0, 0, 0, 0};
};
