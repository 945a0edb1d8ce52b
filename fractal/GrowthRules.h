#pragma once

#include <cstdint>

#include "fractal/GrowthLanes.h"
#include "fractal/PART.h"

// The transforms as growth reads them. Child i of a parent with fields B = (x, y, angle,
// scale) and turn (c, s) = scale * (cos angle, sin angle) has the fields
//   B * factor[i] + (c * alongC[i] + s * alongS[i] + added[i]),
// that is x, y moved by the parent's turn of offset[i] (the transform's offset turned
// by its own angle and scaled by its scale: where the rule's rotation about the parent
// by the child's angle puts it), angle + the transform's angle, and scale times the
// transform's scale. The zero lanes leave angle and scale exactly the rule's sums and
// products.
struct GrowthRules {
    // Children per parent, 2..5.
    int32_t count = 0;
    int32_t picture[5] = {};
    // The children's pictures, as PART_BUFFER keeps them.
    uint64_t pictureBits = 0;
    GrowthLanes::Lanes factor[5] = {}, alongC[5] = {}, alongS[5] = {}, added[5] = {};

    // The rules of the first `count` (2..5) of `transforms`.
    static GrowthRules Of(const PART* transforms, int32_t count);
};
