#include "fractal/GenerationStep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/SoundCue.h"
#include "support/TIX.h"

namespace {

constexpr double pi = 3.141592653589793;

} // namespace

float DirectionAngle(float dx, float dy)
{
    float a;
    if (dx == 0.0f)
        a = static_cast<float>(std::atan(static_cast<double>(dy) * 1e38));
    else
        a = static_cast<float>(std::atan(static_cast<double>(dy) / static_cast<double>(dx)));
    if (dx >= 0.0f && dy >= 0.0f)
        return a;
    if (dx < 0.0f && dy >= 0.0f)
        return static_cast<float>(a + pi);
    if (dx < 0.0f)
        return static_cast<float>(a - pi);
    return static_cast<float>(a + 2.0 * pi);
}

void RotateAbout(float& x, float& y, float pivotX, float pivotY, float angle)
{
    float dx = pivotX - x;
    float dy = pivotY - y;
    float r = static_cast<float>(
        std::sqrt(std::fabs(static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * dy)));
    float phi = static_cast<float>(static_cast<double>(DirectionAngle(dx, dy)) + angle);
    x = static_cast<float>(pivotX - std::cos(static_cast<double>(phi)) * r);
    y = static_cast<float>(pivotY - std::sin(static_cast<double>(phi)) * r);
}

void CorrectPartScale()
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    document.partScale = 1.0;
    // An empty generation has no scale to correct to.
    if (next->count == 0)
        return;
    if (next->maxScale < partScaleTarget)
        document.partScale = partScaleTarget / next->maxScale;
    else if (next->minScale > partScaleTarget)
        document.partScale = partScaleTarget / next->minScale;
}

void BeginGeneration()
{
    SPRITE& doc = document;
    if (doc.generationsDone < doc.generationsBegun)
        return;
    bool tab = frameInput.Held(KEY_TAB);
    int32_t newest = PartCapacity(NEXT);
    // No first generation (its array could not be had): nothing to grow from, and the
    // key delay is left alone so that N, B and X still answer.
    if (newest <= 0)
        return;
    if (newest >= doc.autoLimit && !(tab && nextKeyTime < frameTime))
        return;
    if (StartGeneration() && tab) {
        doc.autoMode = 0;
        QueueSound(effectIteration, 50);
    }
    nextKeyTime = frameTime + keyDelay;
}

bool StartGeneration()
{
    SPRITE& doc = document;
    int64_t size = static_cast<int64_t>(PartCapacity(NEXT)) * doc.transformCount;
    if (size <= 0 || size > maxItems)
        return false;
    // The array comes first: when it cannot be had the generation is refused as at
    // the size limit, and the picture shown stays as it is.
    PART* items = NewPartArray(static_cast<int32_t>(size));
    if (!items)
        return false;
    doc.generationsBegun += 1;
    bufferSelector = (bufferSelector + 1) % 2;
    AdoptBuffer(NEXT, items, static_cast<int32_t>(size));
    stepCursor = 0;
    renderCursor = 0;
    return true;
}

int32_t GenerationDepth()
{
    const int64_t count = document.transformCount;
    const int64_t capacity = PartCapacity(NEXT);
    if (count < 2 || capacity < count)
        return 0;
    int32_t depth = 1;
    int64_t parts = count;
    while (parts < capacity) {
        parts *= count;
        ++depth;
    }
    return parts == capacity ? depth : 0;
}

int32_t GrowToGeneration(int32_t generation)
{
    // Without a running stopwatch GrowStep completes the generation in one call.
    TIX* const frameTimer = stepTimer;
    stepTimer = nullptr;
    GrowStep();
    while (GenerationDepth() < generation && StartGeneration())
        GrowStep();
    stepTimer = frameTimer;
    return GenerationDepth();
}

namespace {

// Angles of a block of parents are turned together into cosine and sine, in a loop of
// fixed length that the compiler can vectorise; the stopwatch is read after each block.
constexpr int32_t blockParents = stepClockParents;
// Large generations grow on two threads, a span of this many parents each between two
// readings of the stopwatch: long enough that starting the thread costs little, short
// enough (a millisecond or two) for the frame's budget.
constexpr int32_t spanParents = 1 << 15;
// With one processor a second thread only takes turns with the first.
const bool twoThreads = std::thread::hardware_concurrency() > 1;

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

// The transforms read for growth. Child i of a parent with fields B = (x, y, angle,
// scale) and turn (c, s) = scale * (cos angle, sin angle) has the fields
//   B * factor[i] + (c * alongC[i] + s * alongS[i] + added[i]),
// that is x, y moved by the parent's turn of offset[i] (the transform's offset turned
// by its own angle and scaled by its scale: where the rule's rotation about the parent
// by the child's angle puts it), angle + the transform's angle, and scale times the
// transform's scale. The zero lanes leave angle and scale exactly the rule's sums and
// products.
struct GrowthRules {
    int32_t picture[5];
    // The children's pictures, as PART_BUFFER keeps them.
    uint64_t pictureBits;
    Lanes factor[5], alongC[5], alongS[5], added[5];
};

GrowthRules TurnOffsets(const SPRITE& doc)
{
    GrowthRules g{};
    for (int32_t i = 0; i < doc.transformCount; ++i) {
        const PART& t = doc.transforms[i];
        double c = std::cos(static_cast<double>(t.angle));
        double s = std::sin(static_cast<double>(t.angle));
        float offsetX = static_cast<float>(t.scale * (c * t.x - s * t.y));
        float offsetY = static_cast<float>(t.scale * (s * t.x + c * t.y));
        g.picture[i] = t.picture;
        g.pictureBits |= PART_BUFFER::PictureBit(t.picture);
        g.factor[i] = Set(1, 1, 1, t.scale);
        g.alongC[i] = Set(offsetX, offsetY, 0, 0);
        g.alongS[i] = Set(-offsetY, offsetX, 0, 0);
        g.added[i] = Set(0, 0, t.angle, 0);
    }
    return g;
}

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

// The ranges of a run of children, lanes x, y, (angle: not kept), scale.
struct Ranges {
    Lanes low = Set(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Lanes high = Set(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
};

// Writes the children of n parents straight into out, widening the ranges in registers.
template <int32_t count>
void WriteChildren(const GrowthRules& g, const PART* __restrict parents, const float* cosine, const float* sine,
                   int32_t n, PART* __restrict out, Ranges& ranges)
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
void WriteBlock(const GrowthRules& g, int32_t count, const PART* parents, int32_t n, PART* out, Ranges& ranges)
{
    float angle[blockParents] = {}, scale[blockParents] = {};
    float cosine[blockParents], sine[blockParents];
    for (int32_t j = 0; j < n; ++j) {
        angle[j] = parents[j].angle;
        scale[j] = parents[j].scale;
    }
    TurnParents(angle, scale, cosine, sine);
    switch (count) {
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

// NEXT's ranges so far, as Ranges; empty while NEXT is.
Ranges RangesOf(const PART_BUFFER* next)
{
    Ranges ranges;
    if (next->count > 0) {
        ranges.low = Set(next->minX, next->minY, 0, next->minScale);
        ranges.high = Set(next->maxX, next->maxY, 0, next->maxScale);
    }
    return ranges;
}

// Takes n * count children written at NEXT's end, their ranges and their pictures.
void Take(PART_BUFFER* next, int32_t children, const Ranges& ranges, uint64_t pictureBits)
{
    if (children <= 0)
        return;
    next->pictures |= pictureBits;
    next->minX = Lane(ranges.low, 0);
    next->minY = Lane(ranges.low, 1);
    next->minScale = Lane(ranges.low, 3);
    next->maxX = Lane(ranges.high, 0);
    next->maxY = Lane(ranges.high, 1);
    next->maxScale = Lane(ranges.high, 3);
    next->count += children;
}

// Grows parents first .. first + n - 1 of CURRENT into NEXT. Parents whose children
// no longer all fit (NEXT replaced by a new first generation while this one grew) go
// through Append, which drops what does not fit.
void GrowBlock(const GrowthRules& g, int32_t count, const PART* parents, int32_t n, PART_BUFFER* next)
{
    const int32_t fitting = std::min(n, (next->capacity - next->count) / count);
    Ranges ranges = RangesOf(next);
    WriteBlock(g, count, parents, fitting, next->items + next->count, ranges);
    Take(next, fitting * count, ranges, g.pictureBits);
    if (fitting == n)
        return;
    float angle[blockParents] = {}, scale[blockParents] = {};
    float cosine[blockParents], sine[blockParents];
    for (int32_t j = fitting; j < n; ++j) {
        angle[j] = parents[j].angle;
        scale[j] = parents[j].scale;
    }
    TurnParents(angle, scale, cosine, sine);
    for (int32_t j = fitting; j < n; ++j) {
        for (int32_t i = 0; i < count; ++i) {
            Lanes c = ChildLanes(g, Load(parents[j]), Splat(cosine[j]), Splat(sine[j]), i);
            next->Append(Lane(c, 0), Lane(c, 1), g.picture[i], Lane(c, 2), Lane(c, 3),
                         (parents[j].color + 2 * i) & 255);
        }
    }
}

// The children of n parents into out, block by block.
void WriteSpan(const GrowthRules& g, int32_t count, const PART* parents, int32_t n, PART* out, Ranges& ranges)
{
    for (int32_t done = 0; done < n; done += blockParents)
        WriteBlock(g, count, parents + done, std::min(blockParents, n - done), out + done * count, ranges);
}

// Grows 2 * spanParents parents into NEXT, which has room for all their children: the
// second half on a thread of its own. The children and their ranges are exactly those
// of growing them in order on one thread.
void GrowTwoSpans(const GrowthRules& g, int32_t count, const PART* parents, PART_BUFFER* next)
{
    PART* out = next->items + next->count;
    Ranges first = RangesOf(next), second;
    std::thread helper;
    try {
        helper = std::thread(
            [&] { WriteSpan(g, count, parents + spanParents, spanParents, out + spanParents * count, second); });
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit, or memory): this one grows both halves.
    }
    WriteSpan(g, count, parents, spanParents, out, first);
    if (helper.joinable())
        helper.join();
    else
        WriteSpan(g, count, parents + spanParents, spanParents, out + spanParents * count, second);
    first.low = Min(first.low, second.low);
    first.high = Max(first.high, second.high);
    Take(next, 2 * spanParents * count, first, g.pictureBits);
}

} // namespace

void GrowStep()
{
    SPRITE& doc = document;
    if (doc.generationsDone >= doc.generationsBegun)
        return;
    const PART_BUFFER* current = SelectBuffer(CURRENT);
    PART_BUFFER* next = SelectBuffer(NEXT);
    const int32_t parents = current->capacity;
    const GrowthRules g = TurnOffsets(doc);
    for (;;) {
        // A full NEXT takes no more children (new colours put the first generation back
        // while a step was under way): the step ends at once instead of computing them.
        if (next->count >= next->capacity)
            stepCursor = parents;
        const int32_t count = doc.transformCount;
        if (parents - stepCursor >= 2 * spanParents && twoThreads &&
            next->capacity - next->count >= 2 * spanParents * count) {
            GrowTwoSpans(g, count, current->items + stepCursor, next);
            ReleaseParts(CURRENT, stepCursor, stepCursor + 2 * spanParents);
            stepCursor += 2 * spanParents;
        } else if (stepCursor < parents) {
            int32_t n = std::min(blockParents, parents - stepCursor);
            GrowBlock(g, count, current->items + stepCursor, n, next);
            stepCursor += n;
        }
        if (stepCursor >= parents) {
            if (doc.autoMode != 0)
                CorrectPartScale();
            doc.generationsDone += 1;
            return;
        }
        if (stepTimer) {
            stepTimer->Run(false);
            if (stepTimer->Elapsed(1) > stepBudget)
                return;
        }
    }
}
