#pragma once

#include <cstdint>

#include "fractal/PART.h"

// Everything that makes a composition's parts and colours, held as values rather than
// as the stream seeds that drew them: the transforms (picture, offset, angle and scale
// of each, exact as growth reads them) and the palette walk's start and step per
// channel. A composition made from seeds has one; a varied composition has only this.
struct CompositionGenome {
    // 2..5 transforms; entries from count on are unused.
    int32_t count = 0;
    PART transforms[5] = {};
    // The palette walk's start values (0..255) and steps (-24..24), red, green, blue.
    int32_t paletteStart[3] = {};
    int32_t paletteStep[3] = {};

    // Same transforms (every field, bit for bit) and the same palette walk.
    bool operator==(const CompositionGenome& other) const;
};
