#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fractal/PART.h"

namespace GrowthLanes {

// Four floats worked on together: a part's x, y, angle and scale, which lie side by
// side in PART. With SSE2 one register (whose + and * the compiler provides);
// otherwise four plain floats, with the same results.
static_assert(offsetof(PART, y) == offsetof(PART, x) + 4 && offsetof(PART, angle) == offsetof(PART, x) + 8 &&
                  offsetof(PART, scale) == offsetof(PART, x) + 12,
              "x, y, angle and scale lie side by side");
#if defined(__SSE2__)
using Lanes = __m128;
inline Lanes Load(const PART& p)
{
    return _mm_loadu_ps(&p.x);
}
inline void Store(PART& p, Lanes a)
{
    _mm_storeu_ps(&p.x, a);
}
inline Lanes Set(float x, float y, float angle, float scale)
{
    return _mm_setr_ps(x, y, angle, scale);
}
inline Lanes Splat(float f)
{
    return _mm_set1_ps(f);
}
// Per lane a < b ? a : b, and a > b ? a : b.
inline Lanes Min(Lanes a, Lanes b)
{
    return _mm_min_ps(a, b);
}
inline Lanes Max(Lanes a, Lanes b)
{
    return _mm_max_ps(a, b);
}
inline float Lane(Lanes a, int k)
{
    float f[4];
    _mm_storeu_ps(f, a);
    return f[k];
}
#else
struct Lanes {
    float f[4];
};
inline Lanes Load(const PART& p)
{
    return Lanes{{p.x, p.y, p.angle, p.scale}};
}
inline void Store(PART& p, Lanes a)
{
    p.x = a.f[0];
    p.y = a.f[1];
    p.angle = a.f[2];
    p.scale = a.f[3];
}
inline Lanes Set(float x, float y, float angle, float scale)
{
    return Lanes{{x, y, angle, scale}};
}
inline Lanes Splat(float f)
{
    return Lanes{{f, f, f, f}};
}
inline Lanes operator+(Lanes a, Lanes b)
{
    return Lanes{{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}};
}
inline Lanes operator*(Lanes a, Lanes b)
{
    return Lanes{{a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3]}};
}
inline Lanes Min(Lanes a, Lanes b)
{
    Lanes m;
    for (int k = 0; k < 4; ++k)
        m.f[k] = a.f[k] < b.f[k] ? a.f[k] : b.f[k];
    return m;
}
inline Lanes Max(Lanes a, Lanes b)
{
    Lanes m;
    for (int k = 0; k < 4; ++k)
        m.f[k] = a.f[k] > b.f[k] ? a.f[k] : b.f[k];
    return m;
}
inline float Lane(Lanes a, int k)
{
    return a.f[k];
}
#endif

} // namespace GrowthLanes
