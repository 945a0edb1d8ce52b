/*
 * Tests the growth kernel on its own. GrowChildren takes a rule set from GrowthRules::Of and an
 * array of parents, writes count children per parent in parent-major order, and widens the x, y
 * and scale lanes of the GrowthRanges it is handed. The tests check every child against
 * LiteralChild and the ranges against minima and maxima recomputed from the children. They also
 * check that nothing is written outside the span of children, and that GrowChildrenOnTwoThreads
 * gives the same bytes and ranges as one thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fractal/GrowthKernel.h"
#include "fractal/GrowthThreads.h"
#include "tests/kit/LiteralGrowth.h"

// The growth kernel on its own: parents and rules in, children and ranges out, with no
// document, no part buffers and no program world around it.

namespace {

// Each rule is a PART {picture, x, y, angle, scale, color}. GrowthRules::Of takes only the first
// count of them, so the tests use sets of two to five rules. The second rule turns a quarter
// circle in float.
const PART rules[5] = {
    {3, 10, 0, 0.5f, 0.5f, 0},   {4, 0, 20, 1.5707964f, 0.6f, 0}, {5, -8, 4, 0.25f, 0.55f, 0},
    {6, 3, -7, -2.0f, 0.45f, 0}, {7, 1, 1, 3.0f, 0.3f, 0},
};

// n parents of assorted positions, angles (up to a few hundred radians, as deep
// lineages turn), scales and colours.
std::vector<PART> Parents(int32_t n)
{
    std::vector<PART> parents;
    for (int32_t j = 0; j < n; ++j) {
        const float t = static_cast<float>(j);
        // For j = 1 this gives picture 1, angle -298.63, scale 0.013 and colour 37. Scales repeat
        // every 50 parents, from 0.01 to 0.157, and angles rise by 1.37 a parent to about 109.6 at
        // j = 299.
        parents.push_back(PART{j % 7, 40.0f * std::sin(t * 0.37f), -25.0f * std::cos(t * 0.11f), -300.0f + t * 1.37f,
                               0.01f + 0.003f * static_cast<float>(j % 50), (j * 37) % 256});
    }
    return parents;
}

// Reads lane k of a lanes value; the tests keep x in lane 0, y in lane 1 and scale in lane 3.
float LaneOf(GrowthLanes::Lanes lanes, int k)
{
    return GrowthLanes::Lane(lanes, k);
}

} // namespace

TEST(GrowthKernel, EachParentBegetsTheChildrenOfTheRuleAsWritten)
{
    for (int32_t count = 2; count <= 5; ++count) {
        SCOPED_TRACE(count);
        const GrowthRules g = GrowthRules::Of(rules, count);
        // Past one block of parents and not a whole number of blocks.
        const std::vector<PART> parents = Parents(300);
        // There is room for exactly count children per parent, and child i of parent j sits at j *
        // count + i.
        std::vector<PART> children(parents.size() * static_cast<size_t>(count));
        GrowthRanges ranges;
        GrowChildren(g, parents.data(), static_cast<int32_t>(parents.size()), children.data(), ranges);
        for (size_t j = 0; j < parents.size(); ++j) {
            for (int32_t i = 0; i < count; ++i) {
                const PART& grown = children[j * static_cast<size_t>(count) + static_cast<size_t>(i)];
                const PART literal = LiteralChild(parents[j], rules[i], i);
                ASSERT_EQ(grown.picture, literal.picture) << j << "/" << i;
                ASSERT_EQ(grown.color, literal.color) << j << "/" << i;
                // Angle and scale must equal LiteralChild's bit for bit; only the positions below
                // get a tolerance.
                ASSERT_EQ(grown.angle, literal.angle) << j << "/" << i;
                ASSERT_EQ(grown.scale, literal.scale) << j << "/" << i;
                // The parent's turn comes from polynomials: within a millionth of the offset.
                const float reach = 30.0f * parents[j].scale;
                ASSERT_NEAR(grown.x, literal.x, 1e-5f * reach + 1e-5f) << j << "/" << i;
                ASSERT_NEAR(grown.y, literal.y, 1e-5f * reach + 1e-5f) << j << "/" << i;
            }
        }
    }
}

TEST(GrowthKernel, TheRangesAreThoseOfTheChildrenWidenedFromThoseGiven)
{
    const GrowthRules g = GrowthRules::Of(rules, 3);
    const std::vector<PART> parents = Parents(100);
    std::vector<PART> children(parents.size() * 3);
    struct Case {
        const char* what;
        // The ranges given: x, y and scale.
        float low[3], high[3];
    };
    const float inf = INFINITY;
    const Case cases[] = {
        {"empty", {inf, inf, inf}, {-inf, -inf, -inf}},
        {"wider than the children", {-1000, -1000, 0.0001f}, {1000, 1000, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrowthRanges ranges;
        // x, y and scale go to lanes 0, 1 and 3. Lane 2 is set to 0 and never checked in this
        // test.
        ranges.low = GrowthLanes::Set(c.low[0], c.low[1], 0, c.low[2]);
        ranges.high = GrowthLanes::Set(c.high[0], c.high[1], 0, c.high[2]);
        GrowChildren(g, parents.data(), static_cast<int32_t>(parents.size()), children.data(), ranges);
        // The expected ranges start from the given ones and widen by every child. So the empty
        // case yields the children's own extremes, and bounds that already enclose every child
        // stay as given.
        float low[3] = {c.low[0], c.low[1], c.low[2]}, high[3] = {c.high[0], c.high[1], c.high[2]};
        for (const PART& child : children) {
            const float fields[3] = {child.x, child.y, child.scale};
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], fields[k]);
                high[k] = std::max(high[k], fields[k]);
            }
        }
        const int lane[3] = {0, 1, 3};
        for (int k = 0; k < 3; ++k) {
            // Exact equality holds because min and max pick existing values without rounding.
            EXPECT_EQ(LaneOf(ranges.low, lane[k]), low[k]) << "lane " << lane[k];
            EXPECT_EQ(LaneOf(ranges.high, lane[k]), high[k]) << "lane " << lane[k];
        }
    }
}

TEST(GrowthKernel, WritesExactlyTheChildrenOfTheParentsGiven)
{
    const GrowthRules g = GrowthRules::Of(rules, 4);
    const std::vector<PART> parents = Parents(5);
    const PART sentinel{-9, 1, 2, 3, 4, 5};
    // The vector has 22 slots: the 20 children of 5 parents and 4 rules, with one sentinel before
    // them and one after.
    std::vector<PART> children(5 * 4 + 2, sentinel);
    GrowthRanges ranges;
    // Writing from slot 1 means any write before the first child or past the twentieth lands on a
    // sentinel.
    GrowChildren(g, parents.data(), 5, children.data() + 1, ranges);
    EXPECT_EQ(std::memcmp(&children.front(), &sentinel, sizeof sentinel), 0);
    EXPECT_EQ(std::memcmp(&children.back(), &sentinel, sizeof sentinel), 0);
    // Every slot in between must have been overwritten, or its picture would still be -9.
    for (size_t k = 1; k + 1 < children.size(); ++k)
        EXPECT_NE(children[k].picture, sentinel.picture) << k;
}

TEST(GrowthKernel, TwoThreadsGrowTheVeryChildrenAndRangesOfOne)
{
    const GrowthRules g = GrowthRules::Of(rules, 5);
    // Odd, so that the halves differ in length.
    const std::vector<PART> parents = Parents(1001);
    std::vector<PART> alone(parents.size() * 5), shared(parents.size() * 5);
    GrowthRanges aloneRanges, sharedRanges;
    GrowChildren(g, parents.data(), static_cast<int32_t>(parents.size()), alone.data(), aloneRanges);
    // The two-thread run writes into its own array and ranges, so the two results can be compared
    // directly.
    GrowChildrenOnTwoThreads(g, parents.data(), static_cast<int32_t>(parents.size()), shared.data(), sharedRanges);
    // memcmp demands identical bits, so even a position rounded differently on one thread fails.
    EXPECT_EQ(std::memcmp(alone.data(), shared.data(), alone.size() * sizeof(PART)), 0);
    // All four lanes are compared here, lane 2 included.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(LaneOf(aloneRanges.low, k), LaneOf(sharedRanges.low, k)) << "lane " << k;
        EXPECT_EQ(LaneOf(aloneRanges.high, k), LaneOf(sharedRanges.high, k)) << "lane " << k;
    }
}
