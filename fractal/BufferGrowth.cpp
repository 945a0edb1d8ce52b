/*
 * Appends the children of parents to a PART_BUFFER by growing them straight into its free tail.
 * GrowChildren extends a GrowthRanges seeded from the buffer's current bounds, and Take then
 * commits the count, bounds and picture bits together. The single-thread path writes in bulk only
 * the parents whose children all fit, and grows the rest one at a time through Append.
 */
#include "fractal/BufferGrowth.h"

#include <algorithm>

#include "fractal/GrowthKernel.h"
#include "fractal/GrowthRanges.h"
#include "fractal/GrowthThreads.h"

using namespace GrowthLanes;

namespace {

// The buffer's ranges so far; empty while the buffer is.
GrowthRanges RangesOf(const PART_BUFFER& next)
{
    GrowthRanges ranges;
    if (next.count > 0) {
        // Lane 2 is unused and left at 0; lanes 0, 1 and 3 hold x, y and scale.
        ranges.low = Set(next.minX, next.minY, 0, next.minScale);
        ranges.high = Set(next.maxX, next.maxY, 0, next.maxScale);
    }
    return ranges;
}

// Takes `children` children written at the buffer's end, their ranges and their pictures.
void Take(PART_BUFFER& next, int32_t children, const GrowthRanges& ranges, uint64_t pictureBits)
{
    // With nothing written the ranges may still be the empty default, so the buffer's bounds stay
    // as they are.
    if (children <= 0)
        return;
    next.pictures |= pictureBits;
    next.minX = Lane(ranges.low, 0);
    next.minY = Lane(ranges.low, 1);
    next.minScale = Lane(ranges.low, 3);
    next.maxX = Lane(ranges.high, 0);
    next.maxY = Lane(ranges.high, 1);
    next.maxScale = Lane(ranges.high, 3);
    next.count += children;
}

} // namespace

void GrowIntoBuffer(const GrowthRules& rules, const PART* parents, int32_t n, PART_BUFFER& next)
{
    const int32_t count = rules.count;
    // Capacity 100, count 90 and 4 children per parent give 10 / 4 = 2 parents grown in bulk.
    const int32_t fitting = std::min(n, (next.capacity - next.count) / count);
    GrowthRanges ranges = RangesOf(next);
    GrowChildren(rules, parents, fitting, next.items + next.count, ranges);
    Take(next, fitting * count, ranges, rules.pictureBits);
    for (int32_t j = fitting; j < n; ++j) {
        PART children[5];
        GrowthRanges unused;
        // These ranges are discarded because Append updates the buffer's bounds itself.
        GrowChildren(rules, parents + j, 1, children, unused);
        for (int32_t i = 0; i < count; ++i) {
            const PART& c = children[i];
            next.Append(c.x, c.y, c.picture, c.angle, c.scale, c.color);
        }
    }
}

void GrowIntoBufferOnTwoThreads(const GrowthRules& rules, const PART* parents, int32_t n, PART_BUFFER& next)
{
    GrowthRanges ranges = RangesOf(next);
    GrowChildrenOnTwoThreads(rules, parents, n, next.items + next.count, ranges);
    Take(next, n * rules.count, ranges, rules.pictureBits);
}
