/*
 * Tests whole generations grown through the document and the NEXT part buffer against generations
 * built child by child with LiteralChild. The fixture's PlaceComposition, BeginGeneration and
 * GrowStep drive the growth. Each BeginGeneration is followed by GrowStep calls until
 * document.generationsDone catches up with generationsBegun. The tests check parts, ranges and
 * picture bits over 24 generations. They also check that a growth spread over frames by a step
 * timer ends in the same bytes as one grown at once, and that a NEXT too small for its generation
 * keeps its first children in order.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "support/TIX.h"
#include "tests/kit/FractalFixture.h"
#include "tests/kit/LiteralGrowth.h"

namespace {

// A turn of k / b of a circle, as the document draws its transforms' angles.
float Turn(int k, int b)
{
    // The product is taken in double and only then rounded to float, so Turn(1, 4) is the float
    // nearest a quarter circle.
    return static_cast<float>(k * 6.283185307179586 / b);
}

PART Rule(float x, float y, float angle, float scale, int32_t picture)
{
    return PART{picture, x, y, angle, scale, 0};
}

// Children are built in parent-major order: all children of the first parent, then those of the
// next, matching the order GrowChildren writes.
std::vector<PART> LiteralGeneration(const std::vector<PART>& parents, const PART* rules, int32_t count)
{
    std::vector<PART> children;
    children.reserve(parents.size() * static_cast<size_t>(count));
    for (const PART& p : parents)
        for (int32_t i = 0; i < count; ++i)
            children.push_back(LiteralChild(p, rules[i], i));
    return children;
}

std::vector<PART> NextParts()
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    return std::vector<PART>(next->items, next->items + next->count);
}

void ReplaceNext(const std::vector<PART>& parts)
{
    // ASSERT_TRUE in a void helper returns only from this helper, so the calling test runs on but
    // is already failed. AllocateBuffer empties NEXT, so the appends rebuild its count and ranges
    // from these parts alone.
    ASSERT_TRUE(AllocateBuffer(NEXT, static_cast<int32_t>(parts.size())));
    for (const PART& p : parts)
        AppendPart(NEXT, p.x, p.y, p.picture, p.angle, p.scale, p.color);
}

// n parts spread over the whole generation (n at most its size), so that lineages of
// every transform sequence go on growing.
std::vector<PART> Thin(const std::vector<PART>& parts, size_t n)
{
    std::vector<PART> kept(n);
    for (size_t j = 0; j < n; ++j)
        kept[j] = parts[(j * 1000003u) % parts.size()];
    return kept;
}

// Largest distance between grown and literal positions, relative to the literal
// generation's span; fails at once on any other field that differs.
double CompareWithLiteral(const std::vector<PART>& grown, const std::vector<PART>& literal)
{
    // The span is the wider of the literal generation's x and y extents.
    float minX = literal[0].x, maxX = minX, minY = literal[0].y, maxY = minY;
    for (const PART& p : literal) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    double span = std::max(maxX - minX, maxY - minY);
    double worst = 0;
    for (size_t k = 0; k < literal.size(); ++k) {
        const PART& a = grown[k];
        const PART& b = literal[k];
        // Angle and scale are compared by their four bytes, so even -0 against +0 counts as a
        // difference.
        if (a.picture != b.picture || a.color != b.color || std::memcmp(&a.angle, &b.angle, 4) != 0 ||
            std::memcmp(&a.scale, &b.scale, 4) != 0) {
            ADD_FAILURE() << "part " << k << " of " << literal.size() << ": picture " << a.picture << "/" << b.picture
                          << ", colour " << a.color << "/" << b.color << ", angle " << a.angle << "/" << b.angle
                          << ", scale " << a.scale << "/" << b.scale;
            // Returning infinity makes the caller's error bound fail as well as the added failure.
            return INFINITY;
        }
        // Only positions may drift. The larger of the x and y errors is divided by the span; for
        // example, an error of 0.05 over a span of 1000 counts as 5e-5.
        worst = std::max(worst, std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) / span);
    }
    return worst;
}

// NEXT's ranges are those of the parts it holds.
void ExpectRangesOfNext()
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    ASSERT_GT(next->count, 0);
    float minScale = next->items[0].scale, maxScale = minScale;
    float minX = next->items[0].x, maxX = minX, minY = next->items[0].y, maxY = minY;
    for (int32_t k = 0; k < next->count; ++k) {
        const PART& p = next->items[k];
        minScale = std::min(minScale, p.scale);
        maxScale = std::max(maxScale, p.scale);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The comparisons are exact: the buffer's ranges must be the extremes of its parts, with no
    // slack.
    EXPECT_EQ(next->minScale, minScale);
    EXPECT_EQ(next->maxScale, maxScale);
    EXPECT_EQ(next->minX, minX);
    EXPECT_EQ(next->maxX, maxX);
    EXPECT_EQ(next->minY, minY);
    EXPECT_EQ(next->maxY, maxY);
}

} // namespace

using Growth = FractalTest;

// Every generation up to the first of 2^20 parts or more is compared whole; from there
// on 2^16 parts of each generation are kept as the parents of the next, so that
// lineages reach 24 generations, where position errors have added up the most.
TEST_F(Growth, ChildrenMatchTheLiteralRuleForTwentyFourGenerations)
{
    struct Case {
        const char* name;
        std::vector<PART> rules;
    };
    const Case cases[] = {
        {"two transforms", {Rule(300, -120, Turn(3, 7), 0.62f, 0), Rule(-250, 200, Turn(5, 16), 0.55f, 1)}},
        {"three, mirrored offsets and angles",
         {Rule(450, 450, Turn(1, 3), 0.65f, 2), Rule(-450, 450, -Turn(1, 3), 0.65f, 3),
          Rule(0, -900, Turn(63, 64), 0.5f, 4)}},
        {"four, unturned and half-turned",
         {Rule(1, 0, 0, 0.6f, 0), Rule(-400, 3, Turn(1, 2), 0.58f, 1), Rule(17, -433, Turn(15, 16), 0.51f, 2),
          Rule(0, 0, Turn(1, 4), 0.5f, 3)}},
        {"five transforms",
         {Rule(200, 0, Turn(1, 5), 0.5f, 0), Rule(-100, 350, Turn(2, 5), 0.52f, 1),
          Rule(-300, -300, Turn(3, 5), 0.54f, 2), Rule(410, -50, Turn(31, 32), 0.6f, 3),
          Rule(-820, 90, Turn(4, 5), 0.65f, 4)}},
        {"far from the origin", {Rule(450, 440, Turn(1, 64), 0.65f, 0), Rule(449, 450, Turn(2, 64), 0.64f, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceComposition(c.rules);
        document.autoLimit = maxItems + 1;
        // The count is read from the document once the composition is placed.
        const int32_t count = document.transformCount;
        // The placed composition's NEXT is the starting generation for the literal side.
        std::vector<PART> literal = NextParts();
        size_t largest = 0;
        double worst = 0;
        for (int generation = 1; generation <= 24; ++generation) {
            BeginGeneration();
            ASSERT_EQ(document.generationsBegun, generation);
            // One GrowStep must finish the generation just begun, as the next assertion demands.
            GrowStep();
            ASSERT_EQ(document.generationsDone, generation);
            // The literal side grows from its own previous generation with the document's
            // transforms, never from NEXT.
            literal = LiteralGeneration(literal, document.transforms, count);
            ASSERT_EQ(SelectBuffer(NEXT)->count, static_cast<int32_t>(literal.size()));
            ExpectRangesOfNext();
            std::vector<PART> grown = NextParts();
            uint64_t pictures = 0;
            // ORing every part's PictureBit gives the mask that NEXT must report.
            for (const PART& part : grown)
                pictures |= PART_BUFFER::PictureBit(part.picture);
            EXPECT_EQ(SelectBuffer(NEXT)->pictures, pictures) << "generation " << generation;
            worst = std::max(worst, CompareWithLiteral(grown, literal));
            largest = std::max(largest, literal.size());
            // Once any generation has reached 2^20 parts, every later one is thinned. With two
            // transforms, for example, 2^16 parents give 2^17 children, cut back to 2^16 before
            // the next step.
            if (largest >= (1u << 20)) {
                literal = Thin(literal, 1 << 16);
                // NEXT is rebuilt from the thinned grown parts, so the next BeginGeneration grows
                // from the same parents as the literal side.
                ReplaceNext(Thin(grown, 1 << 16));
            }
        }
        EXPECT_GE(largest, 1u << 20);
        // The bound is relative: 1e-4 of the generation's span.
        EXPECT_LE(worst, 1e-4);
        std::printf("%s: largest error %.2e of the span\n", c.name, worst);
    }
}

TEST_F(Growth, ABudgetedGrowthEndsWhereAnUnbudgetedOneDoes)
{
    const std::vector<PART> rules = {Rule(300, -120, Turn(3, 7), 0.62f, 0), Rule(-250, 200, Turn(5, 16), 0.55f, 1),
                                     Rule(10, 90, Turn(1, 3), 0.6f, 2)};
    // Grown to 3^10 parts; the last generation's 3^9 parents are not a whole number of
    // stepClockParents.
    std::vector<PART> unbudgeted;
    std::array<float, 6> unbudgetedRanges{};
    // The unbudgeted run comes first because the budgeted run is compared with what it leaves.
    for (bool budgeted : {false, true}) {
        PlaceComposition(rules);
        document.autoLimit = maxItems + 1;
        // Only the budgeted run advances the fake clock between reads and gives GrowStep a timer.
        fake.clockStep = budgeted ? 7000 : 0;
        int frames = 0;
        // Frames go on until NEXT has room for 3^10 = 59049 parts and the generation that filled
        // it has finished. A budgeted generation may need many GrowStep calls to finish.
        while (PartCapacity(NEXT) < 59049 || document.generationsDone < document.generationsBegun) {
            TIX timer;
            timer.Reset();
            timer.Run(true);
            // stepTimer points at a timer local to this frame, so it is cleared before that timer
            // goes out of scope.
            stepTimer = budgeted ? &timer : nullptr;
            BeginGeneration();
            GrowStep();
            stepTimer = nullptr;
            ++frames;
        }
        const PART_BUFFER* next = SelectBuffer(NEXT);
        ASSERT_EQ(next->count, 59049);
        std::array<float, 6> ranges = {next->minScale, next->maxScale, next->minX, next->maxX, next->minY, next->maxY};
        if (!budgeted) {
            unbudgeted = NextParts();
            unbudgetedRanges = ranges;
            continue;
        }
        // 7 ms a clock read: a frame grows at most three blocks of parents.
        EXPECT_GT(frames, 59049 / 3 / (3 * stepClockParents));
        // The budgeted parts and ranges must match the unbudgeted ones exactly, byte for byte.
        EXPECT_EQ(std::memcmp(next->items, unbudgeted.data(), unbudgeted.size() * sizeof(PART)), 0);
        EXPECT_EQ(ranges, unbudgetedRanges);
    }
}

TEST_F(Growth, ANextWithRoomForFewerChildrenTakesThemInOrder)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f, 3), Rule(0, 20, Turn(1, 4), 0.6f, 4), Rule(-8, 4, 0.25f, 0.55f, 5)});
    // The placed composition's parts are the parents of the one generation grown here.
    const std::vector<PART> parents = NextParts();
    BeginGeneration();
    // A NEXT replaced while the generation grows holds fewer parts than the generation.
    ASSERT_TRUE(AllocateBuffer(NEXT, 7));
    // GrowStep fills the seven slots in child order and drops the rest, yet the generation still
    // counts as done.
    GrowStep();
    EXPECT_EQ(document.generationsDone, 1);
    std::vector<PART> literal = LiteralGeneration(parents, document.transforms, 3);
    // Only the first seven literal children are compared, in the same order.
    literal.resize(7);
    const std::vector<PART> grown = NextParts();
    ASSERT_EQ(grown.size(), 7u);
    // The error bound here is 1e-6 of the span, since only one generation is grown.
    EXPECT_LE(CompareWithLiteral(grown, literal), 1e-6);
    ExpectRangesOfNext();
}
