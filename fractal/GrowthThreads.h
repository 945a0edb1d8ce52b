#pragma once

#include <cstdint>

#include "fractal/GrowthRanges.h"
#include "fractal/GrowthRules.h"
#include "fractal/PART.h"

// Growth on two threads. With one processor a second thread only takes turns with the
// first: then GrowthHasTwoThreads is false.
bool GrowthHasTwoThreads();

// GrowChildren of n parents, the first half on the calling thread and the second on a
// thread of its own (or after the first, on the calling thread, when no thread can be
// had). The children and the ranges are exactly those of GrowChildren.
void GrowChildrenOnTwoThreads(const GrowthRules& rules, const PART* parents, int32_t n, PART* children,
                              GrowthRanges& ranges);
