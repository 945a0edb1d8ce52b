#pragma once

#include <cstdint>
#include <string>

#include "fractal/CompositionGenome.h"

// One variation of a composition: its genome, and one short line saying what changed.
struct Variation {
    // What a variation changes; each changes only what its name says.
    enum class Kind { offset, angle, scale, colourStep, picture, twoOffsets, transformCount, angleAndScale };

    CompositionGenome genome;
    Kind kind = Kind::offset;
    std::string label;
};

// Strengths of a variation: 1 moves things a little, greatestVariationStrength boldly.
constexpr int32_t leastVariationStrength = 1;
constexpr int32_t greatestVariationStrength = 4;
constexpr int32_t defaultVariationStrength = 2;
// The variations shown around a composition.
constexpr int32_t variationsPerParent = 8;

// Variation `index` (0..variationsPerParent - 1 name the eight kinds in turn: an offset,
// an angle, a scale, a colour step, a picture, two offsets, a transform added or
// removed, an angle and a scale; higher indices repeat the kinds with other amounts) of
// the parent at `strength` (clamped to leastVariationStrength..greatestVariationStrength),
// choosing swapped and added pictures among `pictureCount` loaded pictures. The same
// arguments always give the same variation; nothing global is read or changed. A kind
// that cannot apply (a picture swap with one picture) falls back to moving an offset.
Variation MakeVariation(const CompositionGenome& parent, int32_t strength, int32_t index, int32_t pictureCount);
