#pragma once

#include <cstdint>

#include "fractal/PART.h"
#include "tests/kit/RotateAbout.h"

// The growth rule as written, one child at a time: the offset scaled by the child's
// scale, put beside the parent, then turned about the parent by the child's angle with
// RotateAbout. GrowChildren reaches the same children by shorter arithmetic; this is what
// it is tested and measured against.
inline PART LiteralChild(const PART& p, const PART& t, int32_t i)
{
    PART child;
    child.picture = t.picture;
    child.angle = p.angle + t.angle;
    child.scale = p.scale * t.scale;
    child.x = static_cast<float>(static_cast<double>(t.x) * child.scale + p.x);
    child.y = static_cast<float>(static_cast<double>(t.y) * child.scale + p.y);
    RotateAbout(child.x, child.y, p.x, p.y, child.angle);
    child.color = (p.color + 2 * i) % 256;
    return child;
}
