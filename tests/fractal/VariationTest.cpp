/*
 * Tests MakeVariation, which turns a parent CompositionGenome, a strength, an index and a picture
 * count into one child genome with a kind and a short label. The index selects the kind, repeating
 * every variationsPerParent indices, and the same inputs always give the same child. Parent builds
 * fixed genomes of two to five transforms. Compare records which transforms' offsets, angles,
 * scales and pictures differ and how many palette steps changed, so each test can assert that a
 * kind touches exactly the fields it names.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <vector>

#include "fractal/Variation.h"

namespace {

// Uses the first count of the five fixed transforms. Later slots get picture -1 and zero values,
// and the palette starts and steps are fixed.
CompositionGenome Parent(int32_t count)
{
    CompositionGenome g;
    g.count = count;
    const PART rules[5] = {
        {0, -120, 40, 0.7853982f, 0.55f, 0},   {1, 200, -90, 1.5707964f, 0.6f, 0}, {2, 10, 300, -0.3926991f, 0.52f, 0},
        {1, -330, -210, 3.1415927f, 0.64f, 0}, {3, 80, 80, 0.0f, 0.5f, 0},
    };
    for (int32_t i = 0; i < 5; ++i)
        g.transforms[i] = i < count ? rules[i] : PART{-1, 0, 0, 0, 0, 0};
    g.paletteStart[0] = 200;
    g.paletteStart[1] = 60;
    g.paletteStart[2] = 130;
    g.paletteStep[0] = 7;
    g.paletteStep[1] = -12;
    g.paletteStep[2] = 3;
    return g;
}

// The fields of one transform that differ between two genomes of the same count.
struct Changes {
    // Indices of the transforms whose field differs. These are sets, so their size counts
    // transforms, not changed values.
    std::set<int32_t> offsets, angles, scales, pictures;
    // Number of palette channels, 0..3, whose step differs.
    int32_t steps = 0;
    bool startsChanged = false;
};

bool Same(float a, float b)
{
    // Compares bit patterns, so any change counts, even a flip between 0.0 and -0.0.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

Changes Compare(const CompositionGenome& a, const CompositionGenome& b)
{
    Changes c;
    // Walks only a's count; slots beyond it are ignored.
    for (int32_t i = 0; i < a.count; ++i) {
        const PART& p = a.transforms[i];
        const PART& q = b.transforms[i];
        if (!Same(p.x, q.x) || !Same(p.y, q.y))
            c.offsets.insert(i);
        if (!Same(p.angle, q.angle))
            c.angles.insert(i);
        if (!Same(p.scale, q.scale))
            c.scales.insert(i);
        if (p.picture != q.picture)
            c.pictures.insert(i);
    }
    for (int k = 0; k < 3; ++k) {
        c.steps += a.paletteStep[k] != b.paletteStep[k] ? 1 : 0;
        c.startsChanged = c.startsChanged || a.paletteStart[k] != b.paletteStart[k];
    }
    return c;
}

struct KindCase {
    Variation::Kind kind;
    size_t offsets, angles, scales, pictures;
    int32_t steps;
};

// One parameter row per kind, giving how many transforms should differ in each field.
class VariationKinds : public ::testing::TestWithParam<KindCase> {};

} // namespace

// Every parent size, strength and repetition of the kind: what changes is exactly what
// the kind names, and the label is one short line.
TEST_P(VariationKinds, ChangeOnlyWhatTheyNameAndSayWhatChanged)
{
    const KindCase& row = GetParam();
    for (int32_t count = 2; count <= 5; ++count) {
        const CompositionGenome parent = Parent(count);
        for (int32_t strength = leastVariationStrength; strength <= greatestVariationStrength; ++strength) {
            for (int32_t round = 0; round < 4; ++round) {
                // Adding multiples of variationsPerParent keeps the same kind, as the first check
                // asserts.
                const int32_t index = static_cast<int32_t>(row.kind) + round * variationsPerParent;
                // Six pictures are available, so picture indices must stay in 0..5.
                const Variation v = MakeVariation(parent, strength, index, 6);
                SCOPED_TRACE(testing::Message()
                             << "count " << count << " strength " << strength << " index " << index << ": " << v.label);
                EXPECT_EQ(v.kind, row.kind);
                EXPECT_FALSE(v.label.empty());
                EXPECT_LE(v.label.size(), 40u);
                EXPECT_EQ(v.label.find('\n'), std::string::npos);
                ASSERT_EQ(v.genome.count, parent.count);
                const Changes c = Compare(parent, v.genome);
                EXPECT_EQ(c.offsets.size(), row.offsets);
                EXPECT_EQ(c.angles.size(), row.angles);
                EXPECT_EQ(c.scales.size(), row.scales);
                EXPECT_EQ(c.pictures.size(), row.pictures);
                EXPECT_EQ(c.steps, row.steps);
                // No kind changes the palette starts.
                EXPECT_FALSE(c.startsChanged);
                if (row.kind == Variation::Kind::angleAndScale) {
                    // The angle change and the scale change land on different transforms.
                    EXPECT_NE(*c.angles.begin(), *c.scales.begin());
                }
                for (int32_t i = 0; i < v.genome.count; ++i) {
                    EXPECT_GE(v.genome.transforms[i].picture, 0);
                    EXPECT_LT(v.genome.transforms[i].picture, 6);
                    // Scales stay strictly between 0 and 1, and palette steps stay within ±24.
                    EXPECT_GT(v.genome.transforms[i].scale, 0.0f);
                    EXPECT_LT(v.genome.transforms[i].scale, 1.0f);
                }
                for (int k = 0; k < 3; ++k)
                    EXPECT_LE(std::abs(v.genome.paletteStep[k]), 24);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, VariationKinds,
                         ::testing::Values(KindCase{Variation::Kind::offset, 1, 0, 0, 0, 0},
                                           KindCase{Variation::Kind::angle, 0, 1, 0, 0, 0},
                                           KindCase{Variation::Kind::scale, 0, 0, 1, 0, 0},
                                           KindCase{Variation::Kind::colourStep, 0, 0, 0, 0, 1},
                                           KindCase{Variation::Kind::picture, 0, 0, 0, 1, 0},
                                           KindCase{Variation::Kind::twoOffsets, 2, 0, 0, 0, 0},
                                           KindCase{Variation::Kind::angleAndScale, 0, 1, 1, 0, 0}));

// Adding keeps every transform there was and puts one after them; removing keeps the
// others in their order. Two transforms can only gain one, five only lose one.
TEST(Variation, AddsOrRemovesOneTransformAndLeavesTheOthers)
{
    std::set<int32_t> seen;
    for (int32_t count = 2; count <= 5; ++count) {
        const CompositionGenome parent = Parent(count);
        for (int32_t round = 0; round < 6; ++round) {
            // Six rounds of the transformCount kind per parent size; across them both adding and
            // removing must occur.
            const int32_t index = static_cast<int32_t>(Variation::Kind::transformCount) + round * variationsPerParent;
            const Variation v = MakeVariation(parent, 2, index, 6);
            const CompositionGenome& child = v.genome;
            SCOPED_TRACE(v.label);
            ASSERT_EQ(std::abs(child.count - count), 1);
            seen.insert(child.count - count);
            if (count == 2) {
                EXPECT_EQ(child.count, 3);
            }
            if (count == 5) {
                EXPECT_EQ(child.count, 4);
            }
            // Cutting the child back to the parent's count compares only the transforms the parent
            // had.
            CompositionGenome kept = child;
            if (child.count > count) {
                kept.count = count;
                EXPECT_TRUE(Compare(parent, kept).offsets.empty() && Compare(parent, kept).pictures.empty());
                EXPECT_NE(v.label.find("added"), std::string::npos);
            } else {
                // The parent without the transform the label names is the child.
                const int32_t removed = v.label[1] - '1';
                CompositionGenome without = parent;
                // Shifts the later transforms down one slot, since removal keeps their order.
                for (int32_t i = removed; i + 1 < without.count; ++i)
                    without.transforms[i] = without.transforms[i + 1];
                without.count -= 1;
                EXPECT_TRUE(without == child);
                EXPECT_NE(v.label.find("removed"), std::string::npos);
            }
            EXPECT_EQ(Compare(parent, child).steps, 0);
        }
    }
    // Both +1 and -1 occurred.
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Variation, IsTheSameForTheSameParentStrengthAndIndex)
{
    const CompositionGenome parent = Parent(4);
    // Two full cycles of kinds, each made twice with identical arguments.
    for (int32_t index = 0; index < 2 * variationsPerParent; ++index) {
        const Variation a = MakeVariation(parent, 3, index, 9);
        const Variation b = MakeVariation(parent, 3, index, 9);
        EXPECT_TRUE(a.genome == b.genome) << index;
        EXPECT_EQ(a.label, b.label);
        // Every variation changes something.
        EXPECT_FALSE(a.genome == parent) << index;
    }
    // Another index, strength or parent gives another variation.
    EXPECT_FALSE(MakeVariation(parent, 3, 0, 9).genome == MakeVariation(parent, 3, 8, 9).genome);
    EXPECT_FALSE(MakeVariation(parent, 1, 0, 9).genome == MakeVariation(parent, 4, 0, 9).genome);
    CompositionGenome other = parent;
    // A one-unit change to the parent must change the child.
    other.transforms[0].x += 1;
    EXPECT_FALSE(MakeVariation(parent, 3, 1, 9).genome == MakeVariation(other, 3, 1, 9).genome);
}

// Summed over many variations, a bolder strength moves offsets, angles and steps further.
TEST(Variation, BolderStrengthsMoveFurther)
{
    const CompositionGenome parent = Parent(3);
    double previous[3] = {0, 0, 0};
    for (int32_t strength = leastVariationStrength; strength <= greatestVariationStrength; ++strength) {
        double moved[3] = {0, 0, 0};
        // Sixteen rounds per strength, so the sums do not rest on a single draw.
        for (int32_t round = 0; round < 16; ++round) {
            // Indices base, base + 1 and base + 3 are taken as the offset, angle and colour-step
            // kinds.
            const int32_t base = round * variationsPerParent;
            const CompositionGenome a = MakeVariation(parent, strength, base, 6).genome;
            const CompositionGenome b = MakeVariation(parent, strength, base + 1, 6).genome;
            const CompositionGenome c = MakeVariation(parent, strength, base + 3, 6).genome;
            for (int32_t i = 0; i < 3; ++i) {
                moved[0] +=
                    std::hypot(a.transforms[i].x - parent.transforms[i].x, a.transforms[i].y - parent.transforms[i].y);
                // std::remainder by 2π wraps the angle change into -π..π, so a whole turn counts
                // as no movement.
                moved[1] += std::fabs(std::remainder(b.transforms[i].angle - parent.transforms[i].angle, 6.2831853));
                moved[2] += std::abs(c.paletteStep[i] - parent.paletteStep[i]);
            }
        }
        for (int k = 0; k < 3; ++k) {
            // Each measure must grow strictly from one strength to the next.
            EXPECT_GT(moved[k], previous[k]) << "strength " << strength << " measure " << k;
            previous[k] = moved[k];
        }
    }
}

// With one picture there is nothing to swap to: the variation moves an offset instead.
TEST(Variation, WithOnePictureSwapsNoPicture)
{
    // With one picture, the picture kind falls back to an offset variation.
    const Variation v = MakeVariation(Parent(3), 2, static_cast<int32_t>(Variation::Kind::picture), 1);
    EXPECT_EQ(v.kind, Variation::Kind::offset);
    EXPECT_TRUE(Compare(Parent(3), v.genome).pictures.empty());
}
