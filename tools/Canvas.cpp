/*
 * Draws alpha-only pictures onto a floating-point RGB canvas and writes the result as a PNG.
 * MipChain keeps a pyramid of the picture's alpha, each level a 2 x 2 average of the one before,
 * down to 1 x 1. Canvas::Draw picks the level for the drawing scale, maps each canvas pixel in the
 * picture's bounding square back through rotation and scale into picture space, and samples
 * bilinearly. It then blends or adds the colour and caps each channel at 1. Write and
 * WriteWithAlpha turn channels into bytes through stb_image_write, and return true when writing
 * fails.
 */
#include "tools/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <stb_image_write.h>

namespace {

uint8_t Byte(float v)
{
    // Values are clamped to 0..1, then scaled and rounded; for example, 0.5 gives 127.5 + 0.5,
    // which becomes 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

float MipChain::Level::At(int x, int y) const
{
    // Out-of-range texels read as 0, so samples near the edge fade to transparent.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0.0f;
    return alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

float MipChain::Level::Bilinear(float x, float y) const
{
    // Shifting by half a texel puts texel centres on whole numbers: x = 1.5 becomes 1.0, giving x0
    // = 1 and fx = 0, which is exactly texel 1.
    x -= 0.5f;
    y -= 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    float top = At(x0, y0) * (1 - fx) + At(x0 + 1, y0) * fx;
    float bottom = At(x0, y0 + 1) * (1 - fx) + At(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

MipChain::MipChain(const Picture& picture)
{
    Level base{picture.width, picture.height, {}};
    for (uint8_t a : picture.alpha)
        base.alpha.push_back(a / 255.0f);
    levels.push_back(base);
    // Each side is halved with a floor but kept at least 1, so 1024 x 512 gives 512 x 256 and so
    // on, down to 2 x 1 and then 1 x 1, for 11 levels in all; an odd side drops its last row or
    // column.
    while (levels.back().width > 1 || levels.back().height > 1) {
        const Level& prev = levels.back();
        Level next{std::max(1, prev.width / 2), std::max(1, prev.height / 2), {}};
        next.alpha.resize(static_cast<size_t>(next.width) * static_cast<size_t>(next.height));
        for (int y = 0; y < next.height; ++y)
            for (int x = 0; x < next.width; ++x)
                next.alpha[static_cast<size_t>(y) * static_cast<size_t>(next.width) + static_cast<size_t>(x)] =
                    0.25f * (prev.At(2 * x, 2 * y) + prev.At(2 * x + 1, 2 * y) + prev.At(2 * x, 2 * y + 1) +
                             prev.At(2 * x + 1, 2 * y + 1));
        levels.push_back(std::move(next));
    }
}

void Canvas::Draw(const Picture& picture, const MipChain& mips, float cx, float cy, float angle, float scale,
                  Rgb colour, bool additive)
{
    float texelsPerPixel = 1.0f / scale;
    // A level is chosen only when the picture is shrunk: scale 0.25 gives 4 texels per pixel and
    // level 2, scale 1 or more gives level 0, and the result is clamped to the last level.
    int level = std::clamp(static_cast<int>(std::floor(std::log2(std::max(texelsPerPixel, 1.0f)))), 0,
                           static_cast<int>(mips.levels.size()) - 1);
    const MipChain::Level& mip = mips.levels[static_cast<size_t>(level)];
    // Picture-space coordinates are multiplied by this to reach the chosen level; for example, a
    // 1024-wide picture at a 256-wide level gives 0.25.
    float levelScale = static_cast<float>(mip.width) / static_cast<float>(picture.width);
    // Half the scaled diagonal bounds the picture under any rotation, so the square below covers
    // every pixel it can touch, clipped to the canvas.
    float reach = 0.5f * scale * std::hypot(static_cast<float>(picture.width), static_cast<float>(picture.height));
    int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(width - 1, static_cast<int>(cx + reach));
    int y0 = std::max(0, static_cast<int>(cy - reach)), y1 = std::min(height - 1, static_cast<int>(cy + reach));
    float c = std::cos(angle), s = std::sin(angle);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            // The inverse rotation takes the canvas pixel's centre, relative to (cx, cy), into
            // picture space with the picture's centre at (cx, cy).
            float lx = (dx * c + dy * s) / scale + static_cast<float>(picture.width) * 0.5f;
            float ly = (-dx * s + dy * c) / scale + static_cast<float>(picture.height) * 0.5f;
            float a = mip.Bilinear(lx * levelScale, ly * levelScale);
            if (a <= 0.0f)
                continue;
            Rgb& p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // Additive mode adds light weighted by coverage; otherwise the colour is mixed over
            // the pixel in proportion to a.
            if (additive) {
                p.r += colour.r * a;
                p.g += colour.g * a;
                p.b += colour.b * a;
            } else {
                p.r = p.r * (1 - a) + colour.r * a;
                p.g = p.g * (1 - a) + colour.g * a;
                p.b = p.b * (1 - a) + colour.b * a;
            }
        }
    }
    // The frame buffer holds 8 bits per channel, so additive light saturates at every draw.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Rgb& p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            p = {std::min(p.r, 1.0f), std::min(p.g, 1.0f), std::min(p.b, 1.0f)};
        }
}

bool Canvas::Write(const std::string& path) const
{
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3 + 0] = Byte(pixels[i].r);
        rgb[i * 3 + 1] = Byte(pixels[i].g);
        rgb[i * 3 + 2] = Byte(pixels[i].b);
    }
    // stbi_write_png returns 0 on failure, so this returns true when writing fails.
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0;
}

bool Canvas::WriteWithAlpha(const std::string& path, const std::vector<float>& coverage) const
{
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgba[i * 4 + 0] = Byte(pixels[i].r);
        rgba[i * 4 + 1] = Byte(pixels[i].g);
        rgba[i * 4 + 2] = Byte(pixels[i].b);
        // Pixels beyond the end of coverage get alpha 0.
        rgba[i * 4 + 3] = Byte(i < coverage.size() ? coverage[i] : 0.0f);
    }
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0;
}
