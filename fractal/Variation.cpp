/*
 * Makes one variation of a composition genome as a pure function of its arguments. SeedOf uses
 * FNV-1a to hash the parent's used transforms, its palette walk, the strength, the index and the
 * picture count. That hash seeds a SplitMix64 generator, so equal arguments replay the same draws.
 * MakeVariation picks the kind from the index, copies the parent and applies a helper that draws
 * the change, keeps it within fixed bounds and returns a label describing it. The order in which
 * draws are taken is part of the result.
 */
#include "fractal/Variation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double degree = twoPi / 360;

// SplitMix64: a small generator whose whole sequence follows from its seed.
class Draws {
public:
    explicit Draws(uint64_t seed) : state(seed) {}
    uint64_t Next()
    {
        // Each call adds the constant to the state and scrambles the sum; the state alone fixes
        // every later value.
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // 0..n-1 (n >= 1).
    int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
    // -1 or +1.
    int32_t Sign() { return (Next() & 1) != 0 ? 1 : -1; }
    // A value in [least, most], evenly.
    double Between(double least, double most)
    {
        // The top 53 bits scaled by 2^-53 give a fraction from 0 up to just under 1.
        return least + (most - least) * static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t state;
};

uint64_t Mix(uint64_t hash, uint64_t value)
{
    // FNV-1a over the value's eight bytes, lowest first; inputs cast to 32 bits contribute four
    // zero high bytes.
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xff;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The seed of a variation: the parent's every bit, the strength and the index.
uint64_t SeedOf(const CompositionGenome& parent, int32_t strength, int32_t index, int32_t pictureCount)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    hash = Mix(hash, static_cast<uint32_t>(parent.count));
    // Only transforms below count are hashed, so unused slots never affect the seed; floats go in
    // by bit pattern.
    for (int32_t i = 0; i < parent.count; ++i) {
        const PART& t = parent.transforms[i];
        hash = Mix(hash, static_cast<uint32_t>(t.picture));
        for (float v : {t.x, t.y, t.angle, t.scale})
            hash = Mix(hash, std::bit_cast<uint32_t>(v));
    }
    // The start fills the high half and the step the low half of one 64-bit value.
    for (int c = 0; c < 3; ++c)
        hash = Mix(hash,
                   static_cast<uint64_t>(parent.paletteStart[c]) << 32 | static_cast<uint32_t>(parent.paletteStep[c]));
    hash = Mix(hash, static_cast<uint32_t>(strength));
    hash = Mix(hash, static_cast<uint32_t>(index));
    return Mix(hash, static_cast<uint32_t>(pictureCount));
}

// The amounts of each strength (1..4): offsets in document units, angles in degrees,
// scale factors as a fraction, palette steps.
constexpr double offsetOf[] = {0, 8, 20, 45, 100};
// Entry 0 of each table is never read, since strength is clamped to 1..4 first.
constexpr double angleOf[] = {0, 2, 5, 12, 30};
constexpr double scaleOf[] = {0, 0.015, 0.04, 0.08, 0.15};
constexpr int32_t colourOf[] = {0, 2, 4, 8, 14};

// The scale a variation keeps a transform within: the growth shrinks and stays in view.
constexpr float leastScale = 0.2f;
constexpr float greatestScale = 0.9f;
// A transform's offset stays within this of the centre.
constexpr float greatestOffset = 4000.0f;

std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char text[96];
    // snprintf cuts text past 95 characters; every argument is a double, so the formats use %.0f
    // even for whole numbers.
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Moves transform t's offset by a step of the strength in a drawn direction.
std::string MoveOffset(CompositionGenome& g, int32_t t, int32_t strength, Draws& draws)
{
    PART& p = g.transforms[t];
    // 60% to 100% of the strength's offset: strength 2 gives 12..20 units.
    const double length = offsetOf[strength] * draws.Between(0.6, 1.0);
    const double direction = draws.Between(0, twoPi);
    // Rounded to whole units: length 16 in direction π/2 moves by 0, +16.
    const float dx = static_cast<float>(std::round(length * std::cos(direction)));
    const float dy = static_cast<float>(std::round(length * std::sin(direction)));
    // The label still reports the drawn move when the clamp shortens it.
    p.x = std::clamp(p.x + dx, -greatestOffset, greatestOffset);
    p.y = std::clamp(p.y + dy, -greatestOffset, greatestOffset);
    return Format("T%.0f moved %+.0f,%+.0f", t + 1, dx, dy);
}

std::string Turn(CompositionGenome& g, int32_t t, int32_t strength, Draws& draws)
{
    PART& p = g.transforms[t];
    // The sign is drawn first, then the size, which is at least one degree: strength 3 gives 7..12
    // degrees either way.
    const double degrees = draws.Sign() * std::max(1.0, std::round(angleOf[strength] * draws.Between(0.6, 1.0)));
    // remainder keeps the angle within -π..π.
    p.angle = static_cast<float>(std::remainder(p.angle + degrees * degree, twoPi));
    return Format("T%.0f turned %+.0f deg", t + 1, degrees);
}

std::string Rescale(CompositionGenome& g, int32_t t, int32_t strength, Draws& draws)
{
    PART& p = g.transforms[t];
    const float before = p.scale;
    // Strength 4 gives a factor of 1 ± 0.09..0.15.
    double factor = 1 + draws.Sign() * scaleOf[strength] * draws.Between(0.6, 1.0);
    // At a bound, the step goes the other way.
    if (before * factor > greatestScale || before * factor < leastScale)
        factor = 2 - factor;
    // A step past a bound is mirrored: scale 0.85 with factor 1.1 would reach 0.935, so 0.9 is
    // used, giving 0.765; the clamp catches a mirrored step still outside.
    p.scale = std::clamp(static_cast<float>(before * factor), leastScale, greatestScale);
    // The label gives the ratio actually applied after the clamp.
    return Format("T%.0f scaled x%.3f", t + 1, static_cast<double>(p.scale / before));
}

// Two different transforms of the genome.
std::pair<int32_t, int32_t> TwoOf(const CompositionGenome& g, Draws& draws)
{
    const int32_t a = draws.Below(g.count);
    // b is a plus 1..count-1, taken round the count, so it is never a: with count 3 and a 2, a
    // draw of 0 gives b 0.
    const int32_t b = (a + 1 + draws.Below(g.count - 1)) % g.count;
    return {a, b};
}

} // namespace

Variation MakeVariation(const CompositionGenome& parent, int32_t strength, int32_t index, int32_t pictureCount)
{
    // Clamped before seeding, so strengths 4 and 9 give identical variations.
    strength = std::clamp(strength, leastVariationStrength, greatestVariationStrength);
    Draws draws(SeedOf(parent, strength, index, pictureCount));
    Variation v;
    v.genome = parent;
    CompositionGenome& g = v.genome;
    // Outside 2..5 the parent comes back unchanged, with kind offset and an empty label.
    if (g.count < 2 || g.count > 5)
        return v;
    // The index is made non-negative: index -3 gives kind 5, twoOffsets.
    auto kind =
        static_cast<Variation::Kind>(((index % variationsPerParent) + variationsPerParent) % variationsPerParent);
    if (kind == Variation::Kind::picture && pictureCount < 2)
        kind = Variation::Kind::offset;
    v.kind = kind;
    switch (kind) {
    case Variation::Kind::offset:
        v.label = MoveOffset(g, draws.Below(g.count), strength, draws);
        break;
    case Variation::Kind::angle:
        v.label = Turn(g, draws.Below(g.count), strength, draws);
        break;
    case Variation::Kind::scale:
        v.label = Rescale(g, draws.Below(g.count), strength, draws);
        break;
    case Variation::Kind::colourStep: {
        static const char* const channel[] = {"red", "green", "blue"};
        const int32_t c = draws.Below(3);
        const int32_t before = g.paletteStep[c];
        int32_t after = before + draws.Sign() * colourOf[strength];
        // Past the walk's bounds the step turns back the other way.
        if (after > 24 || after < -24)
            after = 2 * before - after;
        // Past ±24 the change is mirrored about the old step: 20 plus 8 would be 28, so 12 is
        // used.
        g.paletteStep[c] = std::clamp(after, -24, 24);
        v.label = std::string(channel[c]) + Format(" step %.0f to %.0f", before, g.paletteStep[c]);
        break;
    }
    case Variation::Kind::picture: {
        const int32_t t = draws.Below(g.count);
        PART& p = g.transforms[t];
        const int32_t before = p.picture;
        // Draws among pictureCount-1 pictures and skips the current one: with before 2, a draw of
        // 2 becomes 3 and a draw of 1 stays 1, so a valid picture always changes.
        int32_t after = draws.Below(pictureCount - 1);
        if (after >= before && before >= 0 && before < pictureCount)
            ++after;
        p.picture = after;
        // Picture numbers in the label are one-based.
        v.label = Format("T%.0f picture %.0f to %.0f", t + 1, before + 1, after + 1);
        break;
    }
    case Variation::Kind::twoOffsets: {
        const auto [a, b] = TwoOf(g, draws);
        // Held in a named string so the first move's draws come before the second's; the operands
        // of + have no fixed evaluation order.
        const std::string first = MoveOffset(g, a, strength, draws);
        v.label = first + "; " + MoveOffset(g, b, strength, draws);
        break;
    }
    case Variation::Kind::transformCount: {
        // Two transforms always gain one and five always lose one; otherwise a draw decides.
        const bool add = g.count == 2 || (g.count < 5 && draws.Below(2) == 0);
        if (add) {
            // A transform like those a composition begins with, near an existing one.
            const PART& near = g.transforms[draws.Below(g.count)];
            PART& p = g.transforms[g.count];
            // With one picture or none, the new transform reuses its neighbour's picture, at least
            // 0.
            p.picture = pictureCount > 1 ? draws.Below(pictureCount) : std::max(near.picture, 0);
            // The new transform lies within 100 units of its neighbour on each axis.
            p.x = std::clamp(near.x + static_cast<float>(draws.Below(201) - 100), -greatestOffset, greatestOffset);
            p.y = std::clamp(near.y + static_cast<float>(draws.Below(201) - 100), -greatestOffset, greatestOffset);
            // Its angle is a sixteenth of a turn times 0..15 and its scale 0.5..0.65, values a new
            // composition can also draw.
            p.angle = static_cast<float>(draws.Below(16) * twoPi / 16);
            p.scale = static_cast<float>(draws.Below(16) * 0.01 + 0.5);
            p.color = 0;
            g.count += 1;
            v.label = Format("T%.0f added", g.count);
        } else {
            const int32_t t = draws.Below(g.count);
            // Later transforms shift down to close the gap, keeping their order.
            for (int32_t i = t; i + 1 < g.count; ++i)
                g.transforms[i] = g.transforms[i + 1];
            g.count -= 1;
            // The freed slot past the new count is overwritten, so no stale transform remains
            // there.
            g.transforms[g.count] = PART{-1, 0, 0, 0, 0, 0};
            v.label = Format("T%.0f removed", t + 1);
        }
        break;
    }
    case Variation::Kind::angleAndScale: {
        const auto [a, b] = TwoOf(g, draws);
        // The same evaluation-order reason as for two offsets keeps the turn's draws before the
        // rescale's.
        const std::string first = Turn(g, a, strength, draws);
        v.label = first + "; " + Rescale(g, b, strength, draws);
        break;
    }
    }
    return v;
}
