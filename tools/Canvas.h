#pragma once

#include <string>
#include <vector>

#include "tools/Picture.h"

// The tools' own compositor on the CPU: copies of the pictures, turned, scaled and
// tinted, laid onto a canvas the way the program draws them (trilinear sampling of a
// box-filtered mipmap chain, additive or alpha blending, 8 bits per channel).

struct Rgb {
    float r, g, b;
};

// Box-filtered mipmap chain of a picture's alpha, as the GPU would build it.
struct MipChain {
    struct Level {
        int width, height;
        std::vector<float> alpha;
        float At(int x, int y) const;
        float Bilinear(float x, float y) const;
    };
    std::vector<Level> levels;

    explicit MipChain(const Picture& picture);
};

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
    Canvas(int w, int h, Rgb ground)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), ground)
    {
    }

    // Draws one copy centred at (cx, cy), turned by angle, scaled by scale, tinted by
    // colour; additive when `additive`, alpha-blended otherwise.
    void Draw(const Picture& picture, const MipChain& mips, float cx, float cy, float angle, float scale, Rgb colour,
              bool additive);
    // Writes an RGB PNG; true when writing failed.
    bool Write(const std::string& path) const;
    // Writes an RGBA PNG whose alpha is coverage (width * height values 0..1); true
    // when writing failed.
    bool WriteWithAlpha(const std::string& path, const std::vector<float>& coverage) const;
};
