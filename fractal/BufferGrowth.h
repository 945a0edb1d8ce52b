#pragma once

#include <cstdint>

#include "fractal/GrowthRules.h"
#include "fractal/PART.h"
#include "fractal/PART_BUFFER.h"

// Growth into a part buffer: the children of the parents appended at its end, its count,
// ranges and pictures kept as Append keeps them.

// The children of n parents. Parents whose children no longer all fit (the buffer
// replaced by a new first generation while this one grew) go through Append, which
// drops what does not fit.
void GrowIntoBuffer(const GrowthRules& rules, const PART* parents, int32_t n, PART_BUFFER& next);
// The children of n parents on two threads; the buffer has room for all of them.
void GrowIntoBufferOnTwoThreads(const GrowthRules& rules, const PART* parents, int32_t n, PART_BUFFER& next);
