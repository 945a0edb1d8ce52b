#pragma once

#include <limits>

#include "fractal/GrowthLanes.h"

// The ranges of a run of children, lanes x, y, (angle: not kept), scale; empty (low
// above high) before the first child.
struct GrowthRanges {
    GrowthLanes::Lanes low =
        GrowthLanes::Set(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    GrowthLanes::Lanes high =
        GrowthLanes::Set(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());

    // Widens these ranges to take in `other`'s.
    void Take(const GrowthRanges& other)
    {
        low = GrowthLanes::Min(low, other.low);
        high = GrowthLanes::Max(high, other.high);
    }
};
