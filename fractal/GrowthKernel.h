#pragma once

#include <cstdint>

#include "fractal/GrowthRanges.h"
#include "fractal/GrowthRules.h"
#include "fractal/PART.h"

// The growth of a run of parents, and nothing else: reads the parents and the rules,
// writes the children and widens the ranges, touching no other memory.
//
// Writes the rules.count children of each of the n parents into children (n *
// rules.count parts), child i of parent j at j * rules.count + i, and widens ranges by
// their x, y and scale. Child i of parent p is p moved by p's turn of the rule's
// offset, turned by the rule's angle, scaled by its scale, with picture i of the rules
// and colour (p.color + 2 i) & 255. Each parent's angle is turned into cosine and sine
// once, by polynomials within about a float's precision, so the children differ from
// the rule computed literally by a few units in the last place.
void GrowChildren(const GrowthRules& rules, const PART* parents, int32_t n, PART* children, GrowthRanges& ranges);
