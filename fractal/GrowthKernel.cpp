#include "fractal/GrowthKernel.h"

#include <algorithm>

using namespace GrowthLanes;

namespace {

// Angles of a block of parents are turned together into cosine and sine, in a loop of
// fixed length that the compiler can vectorise.
constexpr int32_t blockParents = 256;

// Cosine and sine of blockParents angles, each multiplied by its scale. The angle is
// reduced by the nearest multiple of pi/2 (pi/2 in three parts, so that the reduction
// stays exact for the few hundred radians a deep lineage turns through) and the
// quarter turn's cosine and sine come from short polynomials, within about a float's
// precision.
void TurnParents(const float* __restrict angle, const float* __restrict scale, float* __restrict cosine,
                 float* __restrict sine)
{
    constexpr float twoOverPi = 0.636619772367581f;
    constexpr float halfPi1 = 1.5703125f;
    constexpr float halfPi2 = 4.837512969970703125e-4f;
    constexpr float halfPi3 = 7.54978995489188216e-8f;
    // Adding and taking away 1.5 * 2^23 rounds a float to the nearest whole number.
    constexpr float roundMagic = 12582912.0f;
    for (int32_t j = 0; j < blockParents; ++j) {
        float a = angle[j];
        float k = (a * twoOverPi + roundMagic) - roundMagic;
        float r = ((a - k * halfPi1) - k * halfPi2) - k * halfPi3;
        float z = r * r;
        float s = r + r * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
        float c = 1.0f - 0.5f * z +
                  z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
        int32_t quarter = static_cast<int32_t>(k) & 3;
        float sinA = (quarter & 1) ? c : s;
        float cosA = (quarter & 1) ? s : c;
        sinA = (quarter & 2) ? -sinA : sinA;
        cosA = ((quarter + 1) & 2) ? -cosA : cosA;
        cosine[j] = scale[j] * cosA;
        sine[j] = scale[j] * sinA;
    }
}

// Child i of a parent whose x, y, angle and scale are parent, turned by (cosine, sine).
inline Lanes ChildLanes(const GrowthRules& g, Lanes parent, Lanes cosine, Lanes sine, int32_t i)
{
    return parent * g.factor[i] + (cosine * g.alongC[i] + sine * g.alongS[i] + g.added[i]);
}

// Writes the children of n parents straight into out, widening the ranges in registers.
template <int32_t count>
void WriteChildren(const GrowthRules& g, const PART* __restrict parents, const float* cosine, const float* sine,
                   int32_t n, PART* __restrict out, GrowthRanges& ranges)
{
    Lanes low = ranges.low, high = ranges.high;
    for (int32_t j = 0; j < n; ++j) {
        const PART& p = parents[j];
        Lanes parent = Load(p);
        Lanes c = Splat(cosine[j]), s = Splat(sine[j]);
        for (int32_t i = 0; i < count; ++i) {
            Lanes child = ChildLanes(g, parent, c, s, i);
            PART& o = out[j * count + i];
            o.picture = g.picture[i];
            Store(o, child);
            o.color = (p.color + 2 * i) & 255;
            low = Min(child, low);
            high = Max(child, high);
        }
    }
    ranges.low = low;
    ranges.high = high;
}

// The children of n parents (at most blockParents) into out, in order.
void WriteBlock(const GrowthRules& g, const PART* parents, int32_t n, PART* out, GrowthRanges& ranges)
{
    float angle[blockParents] = {}, scale[blockParents] = {};
    float cosine[blockParents], sine[blockParents];
    for (int32_t j = 0; j < n; ++j) {
        angle[j] = parents[j].angle;
        scale[j] = parents[j].scale;
    }
    TurnParents(angle, scale, cosine, sine);
    switch (g.count) {
    case 2:
        WriteChildren<2>(g, parents, cosine, sine, n, out, ranges);
        break;
    case 3:
        WriteChildren<3>(g, parents, cosine, sine, n, out, ranges);
        break;
    case 4:
        WriteChildren<4>(g, parents, cosine, sine, n, out, ranges);
        break;
    default:
        WriteChildren<5>(g, parents, cosine, sine, n, out, ranges);
        break;
    }
}

} // namespace

void GrowChildren(const GrowthRules& rules, const PART* parents, int32_t n, PART* children, GrowthRanges& ranges)
{
    for (int32_t done = 0; done < n; done += blockParents)
        WriteBlock(rules, parents + done, std::min(blockParents, n - done), children + done * rules.count, ranges);
}
