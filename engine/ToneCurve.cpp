/*
 * Picks and applies the display curve for tone mode. BlockLevels reduces a preview to one greatest
 * level per block, Choose turns those levels and a step count into a gfxTone, and Apply maps each
 * pixel through Level with it. No state is kept between calls.
 */
#include "engine/ToneCurve.h"

#include <algorithm>
#include <cmath>

double ToneCurve::Brightness(int32_t steps)
{
    // Each step is a third of a stop, clamped first: 3 steps give 2^1 = 2, -3 give 0.5, and 20 is
    // held to 12, giving 16.
    return std::exp2(std::clamp(steps, -maxSteps, maxSteps) / 3.0);
}

gfxTone ToneCurve::Choose(const float* levels, size_t count, int32_t steps)
{
    std::vector<float> lit;
    lit.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (levels[i] >= litLevel)
            lit.push_back(levels[i]);
    const double brightness = Brightness(steps);
    double white = 1.0;
    if (!lit.empty()) {
        // The percentile's index among the lit levels, kept in range: 1000 lit blocks give
        // min(999, 995) = 995, and a single one gives 0.
        const size_t at = std::min(lit.size() - 1, static_cast<size_t>(percentile * static_cast<double>(lit.size())));
        std::nth_element(lit.begin(), lit.begin() + static_cast<std::ptrdiff_t>(at), lit.end());
        // With no lit block the white stays 1. With a white of 3, the steepness below becomes 4 *
        // (3 - 1) = 8.
        white = std::max(1.0, lit[at] * brightness);
    }
    gfxTone tone;
    tone.brightness = static_cast<float>(brightness);
    tone.white = static_cast<float>(white);
    tone.steepness = static_cast<float>(steepness * (white - 1.0));
    tone.gamma = gamma;
    tone.top = top;
    return tone;
}

float ToneCurve::Level(const gfxTone& tone, float v)
{
    const float s = v * tone.brightness;
    // A steepness of 0 (white exactly 1) takes the linear s / white, where the log form would
    // divide 0 by 0.
    float t = tone.steepness > 0 ? std::log(1.0f + tone.steepness * s) / std::log(1.0f + tone.steepness * tone.white)
                                 : s / tone.white;
    t = std::clamp(t * tone.top, 0.0f, 1.0f);
    return tone.gamma == 1.0f ? t : std::pow(t, 1.0f / tone.gamma);
}

void ToneCurve::Apply(const gfxTone& tone, const float rgb[3], uint8_t out[3])
{
    const float v = std::max({rgb[0], rgb[1], rgb[2]});
    // All three channels share one scale, so their ratios stay, and black gives 0 without
    // dividing. With white 1 and brightness 1, a v of 1 maps to top, and the output is 245.
    const float scale = v > 0 ? Level(tone, v) / v : 0.0f;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint8_t>(std::clamp(rgb[c] * scale, 0.0f, 1.0f) * 255.0f + 0.5f);
}

int ToneCurve::PreviewShrink(int width, int height)
{
    const int longer = std::max({width, height, 1});
    return (longer + previewSide - 1) / previewSide;
}

int ToneCurve::PreviewBlock(int width, int height)
{
    const int longer = std::max({width, height, 1});
    return (longer + blockSide - 1) / blockSide;
}

std::vector<float> ToneCurve::BlockLevels(const float* rgb, int width, int height, int block)
{
    block = std::max(block, 1);
    const int across = (width + block - 1) / block, down = (height + block - 1) / block;
    std::vector<float> levels(static_cast<size_t>(std::max(across, 0)) * static_cast<size_t>(std::max(down, 0)), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float* p = rgb + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
            float& level =
                levels[static_cast<size_t>(y / block) * static_cast<size_t>(across) + static_cast<size_t>(x / block)];
            level = std::max({level, p[0], p[1], p[2]});
        }
    return levels;
}
