#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Engine.h"

// How tone mode shows light accumulated without bounds: each pixel's colour is scaled
// so that its level v, its largest channel, follows the curve
//     t = log(1 + a s) / log(1 + a W),   s = v * brightness,
// which is s / W for a = 0, times the top level (the white shows a little under full,
// so that only what lies above it reaches the last levels), clamped to 1, then
// t^(1 / gamma). The colour keeps its hue and saturation, since all three channels
// are scaled alike, and no channel passes t.
//
// W, the white, is the picture's own: the brightness times a high percentile of the
// lit blocks' levels in a preview of the whole picture, but at least 1, and
// a = steepness * (W - 1). So a picture that never passes 1 (alpha-blended parts, few
// additive ones) shows as an 8-bit target shows it but for the top level, and a dense
// additive stack is compressed logarithmically, its structure kept instead of clipped.
//
// The preview is the picture drawn at most previewSide pixels on its longer side
// (shrunk by PreviewShrink), cut into blocks of PreviewBlock pixels, each block
// standing for the greatest level of its pixels: thin bright lines count at their
// brightness. The window's render target is its own preview, and the GL tone pass
// computes the same curve from the same gfxTone.
class ToneCurve {
public:
    // The share of lit blocks whose level lies at or under the white.
    static constexpr double percentile = 0.995;
    static constexpr double steepness = 4.0;
    static constexpr float gamma = 1.0f;
    static constexpr float top = 245.0f / 255.0f;
    // A block is lit when its level is at least this.
    static constexpr float litLevel = 0.5f / 255.0f;
    // Brightness steps of a third of a stop; the code holds -maxSteps..maxSteps.
    static constexpr int32_t maxSteps = 12;
    // The longer side of the preview, and of its blocks' grid, at most.
    static constexpr int previewSide = 960;
    static constexpr int blockSide = 240;

    // The factor of `steps` thirds of a stop.
    static double Brightness(int32_t steps);

    // The curve for a preview's block levels and a brightness of `steps`.
    static gfxTone Choose(const float* levels, size_t count, int32_t steps);

    // One pixel (r, g, b, premultiplied over black) through the curve, 8 bits a
    // channel, rounded.
    static void Apply(const gfxTone& tone, const float rgb[3], uint8_t out[3]);
    // The shown level 0..1 of a level v.
    static float Level(const gfxTone& tone, float v);

    // How many times smaller than a width x height picture its preview is drawn.
    static int PreviewShrink(int width, int height);
    // The side of the blocks of a width x height preview.
    static int PreviewBlock(int width, int height);
    // The greatest level of each block of a width x height picture of r, g, b floats,
    // blocks in rows from the top, as Engine::Target_ReadLevels gives them.
    static std::vector<float> BlockLevels(const float* rgb, int width, int height, int block);
};
