#include "tests/kit/FractalFixture.h"

#include <cmath>

#include "support/TIX.h"

namespace {

constexpr double pi = 3.141592653589793;

PART Rule(float x, float y, float angle, float scale, int32_t picture = 0)
{
    return PART{picture, x, y, angle, scale, 0};
}

} // namespace

class GenerationStep : public FractalTest {
protected:
    // CorrectPartScale over a completed generation of two parts of these scales.
    void CorrectFor(float minScale, float maxScale)
    {
        ASSERT_TRUE(AllocateBuffer(NEXT, 2));
        AppendPart(NEXT, 0, 0, 0, 0, minScale, 0);
        AppendPart(NEXT, 0, 0, 0, 0, maxScale, 0);
        document.partScale = 7;
        CorrectPartScale();
    }
};

TEST_F(GenerationStep, CorrectPartScaleAimsTheSmallestOrLargestPartAtTheTarget)
{
    struct Case {
        float minScale, maxScale;
        double expected;
    };
    const Case cases[] = {
        {0.5f, 0.85f, 0.02}, {0.001f, 0.005f, 2.0}, {0.005f, 0.5f, 1.0}, {0.01f, 0.02f, 1.0}, {0.001f, 0.01f, 1.0},
    };
    for (const Case& c : cases) {
        CorrectFor(c.minScale, c.maxScale);
        EXPECT_NEAR(document.partScale, c.expected, 1e-6) << c.minScale << ".." << c.maxScale;
    }
}

// The scales are floats and the target the double 0.01, which no float equals: the
// floats next to it on either side decide the comparisons, to the last bit.
TEST_F(GenerationStep, CorrectPartScaleComparesStrictlyWithTheTargetAsADouble)
{
    const float below = 0.01f;
    const float above = std::nextafter(0.01f, 1.0f);
    ASSERT_LT(static_cast<double>(below), partScaleTarget);
    ASSERT_GT(static_cast<double>(above), partScaleTarget);
    struct Case {
        float minScale, maxScale;
        double expected;
    };
    const Case cases[] = {
        {0.001f, below, partScaleTarget / static_cast<double>(below)},
        {0.001f, above, 1.0},
        {above, 0.02f, partScaleTarget / static_cast<double>(above)},
        {below, 0.02f, 1.0},
        {below, above, 1.0},
    };
    for (const Case& c : cases) {
        CorrectFor(c.minScale, c.maxScale);
        EXPECT_DOUBLE_EQ(document.partScale, c.expected) << c.minScale << ".." << c.maxScale;
        EXPECT_EQ(document.partScale == 1.0, c.expected == 1.0) << c.minScale << ".." << c.maxScale;
    }
}

TEST_F(GenerationStep, ChildrenFollowTheTransformArithmeticAndColourWraps)
{
    PlaceComposition(
        {Rule(10, 0, 0, 0.5f, 3), Rule(0, 20, static_cast<float>(pi / 2), 0.6f, 4), Rule(-8, 4, 0.25f, 0.55f, 5)});
    // One parent of colour 254 stands in for the first generation.
    ASSERT_TRUE(AllocateBuffer(NEXT, 1));
    AppendPart(NEXT, 100, 50, 9, 0.5f, 2.0f, 254);
    BeginGeneration();
    ASSERT_EQ(PartCapacity(NEXT), 3);
    GrowStep();
    const PART_BUFFER* next = SelectBuffer(NEXT);
    ASSERT_EQ(next->count, 3);
    EXPECT_EQ(next->items[0].color, 254);
    EXPECT_EQ(next->items[1].color, 0);
    EXPECT_EQ(next->items[2].color, 2);

    // Transform 1: scale 1.2, offset (0, 24) turned by the child's angle 0.5 + pi/2
    // about the parent, as seen from the pivot: the offset's own direction plus the angle.
    const PART& c = next->items[1];
    EXPECT_EQ(c.picture, 4);
    EXPECT_FLOAT_EQ(c.scale, 1.2f);
    EXPECT_FLOAT_EQ(c.angle, 0.5f + static_cast<float>(pi / 2));
    double phi = pi / 2 + 0.5 + pi / 2;
    EXPECT_NEAR(c.x, 100 + 24 * std::cos(phi), 1e-3);
    EXPECT_NEAR(c.y, 50 + 24 * std::sin(phi), 1e-3);
    // Every child lies at its scaled offset's distance from the parent.
    for (int i = 0; i < 3; ++i) {
        const PART& t = document.transforms[i];
        double d = std::hypot(next->items[i].x - 100.0, next->items[i].y - 50.0);
        EXPECT_NEAR(d, std::hypot(t.x, t.y) * t.scale * 2.0, 1e-3);
    }
}

TEST_F(GenerationStep, FiveTransformsGrowBySelfUpTo78125ThenWaitForTab)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f), Rule(-10, 0, 0, 0.5f), Rule(0, -10, 0, 0.5f),
                      Rule(5, 5, 0, 0.5f)});
    std::vector<int32_t> sizes;
    for (int frame = 0; frame < 12; ++frame) {
        frameTime = frame * 20.0;
        BeginGeneration();
        GrowStep();
        if (sizes.empty() || sizes.back() != PartCapacity(NEXT))
            sizes.push_back(PartCapacity(NEXT));
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{25, 125, 625, 3125, 15625, 78125}));
    EXPECT_EQ(document.generationsDone, 6);
    EXPECT_EQ(document.autoMode, 1);
    EXPECT_TRUE(soundCues.empty());

    // Tab with the key delay passed begins 390625: auto mode off and the Tab sound.
    fake.keys.insert(KEY_TAB);
    frameTime = 1000;
    nextKeyTime = 999;
    BeginGeneration();
    EXPECT_EQ(PartCapacity(NEXT), 390625);
    EXPECT_EQ(document.autoMode, 0);
    ASSERT_EQ(soundCues.size(), 1u);
    EXPECT_EQ(soundCues[0].effect, effectIteration);
    EXPECT_EQ(soundCues[0].volume, 50);
    EXPECT_EQ(nextKeyTime, 1000 + keyDelay);
}

TEST_F(GenerationStep, TabWaitsForTheKeyDelay)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f)});
    document.autoLimit = 2;
    fake.keys.insert(KEY_TAB);
    frameTime = 10;
    nextKeyTime = 10;
    BeginGeneration();
    EXPECT_EQ(document.generationsBegun, 0) << "nextKeyTime must be strictly below frameTime";
    EXPECT_EQ(nextKeyTime, 10);
    frameTime = 10.5;
    BeginGeneration();
    EXPECT_EQ(document.generationsBegun, 1);
    EXPECT_EQ(bufferSelector, 1);
    EXPECT_EQ(nextKeyTime, 10.5 + keyDelay);
}

TEST_F(GenerationStep, TwoTransformsLimitAtTwoToTheTwentyFour)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f)});
    // Grow by itself: 4 .. 16384, then 32768, then stop.
    for (int frame = 0; frame < 20; ++frame) {
        frameTime = frame * 20.0;
        BeginGeneration();
        GrowStep();
    }
    EXPECT_EQ(PartCapacity(NEXT), 32768);
    EXPECT_EQ(document.generationsDone, 14);

    // The size limit is checked on NEXT's capacity: stand in a full-size generation.
    PART_BUFFER* next = SelectBuffer(NEXT);
    next->capacity = maxItems;
    fake.keys.insert(KEY_TAB);
    frameTime = 2000;
    nextKeyTime = 0;
    BeginGeneration();
    EXPECT_EQ(document.generationsBegun, 14);
    EXPECT_EQ(bufferSelector, 14 % 2);
    EXPECT_EQ(nextKeyTime, 2000 + keyDelay) << "refused at the limit, the key delay is refreshed";
    EXPECT_TRUE(soundCues.empty());
    next->capacity = 32768;

    // 2^23 parents make exactly 2^24 children: still allowed.
    next->capacity = maxItems / 2;
    nextKeyTime = 0;
    BeginGeneration();
    EXPECT_EQ(document.generationsBegun, 15);
    EXPECT_EQ(PartCapacity(NEXT), maxItems);
    EXPECT_EQ(PartCapacity(CURRENT), maxItems / 2);
    // Give the stand-in back its real size before it is freed.
    SelectBuffer(CURRENT)->capacity = 32768;
}

TEST_F(GenerationStep, HoldingTabWhileSmallGenerationsBeginTurnsAutoOffWithASoundEach)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f)});
    fake.keys.insert(KEY_TAB);
    for (int frame = 0; frame < 3; ++frame) {
        frameTime = frame;
        BeginGeneration();
        GrowStep();
    }
    EXPECT_EQ(document.generationsDone, 3);
    EXPECT_EQ(document.autoMode, 0);
    EXPECT_EQ(soundCues.size(), 3u);
}

TEST_F(GenerationStep, FailedAllocationRefusesTheGenerationAndKeepsThePicture)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f), Rule(5, 5, 0.3f, 0.6f)});
    for (int frame = 0; frame < 2; ++frame) {
        BeginGeneration();
        GrowStep();
    }
    ASSERT_EQ(PartCapacity(NEXT), 27);
    PART_BUFFER* next = SelectBuffer(NEXT);
    PART* shown = next->items;
    PART firstPart = shown[0];
    int32_t selector = bufferSelector;
    renderCursor = 20;
    frameTime = 300;

    partAllocationLimit = 80;
    BeginGeneration();
    GrowStep();
    EXPECT_EQ(document.generationsBegun, 2);
    EXPECT_EQ(document.generationsDone, 2);
    EXPECT_EQ(bufferSelector, selector);
    EXPECT_EQ(SelectBuffer(NEXT), next);
    EXPECT_EQ(next->items, shown);
    EXPECT_EQ(next->count, 27);
    EXPECT_EQ(next->items[0].x, firstPart.x);
    EXPECT_EQ(PartCapacity(CURRENT), 9);
    EXPECT_EQ(renderCursor, 20);
    EXPECT_EQ(nextKeyTime, 300 + keyDelay);

    // Once memory can be had again the generation begins.
    partAllocationLimit = -1;
    BeginGeneration();
    EXPECT_EQ(document.generationsBegun, 3);
    EXPECT_EQ(PartCapacity(NEXT), 81);
    EXPECT_EQ(renderCursor, 0);
}

TEST_F(GenerationStep, GrowthStopsWhenTheFrameBudgetIsSpentAndResumesNextFrame)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f)});
    while (PartCapacity(NEXT) < 16384) {
        BeginGeneration();
        GrowStep();
    }
    BeginGeneration();
    ASSERT_EQ(PartCapacity(NEXT), 32768);
    ASSERT_EQ(PartCapacity(CURRENT), 64 * stepClockParents);

    // Every clock read advances 5 ms; the clock is read after each stepClockParents
    // parents: reads after blocks 1..5 give 5..25 ms, so the fifth block ends the frame.
    fake.clockStep = 5000;
    TIX timer;
    timer.Reset();
    timer.Run(true);
    stepTimer = &timer;
    GrowStep();
    EXPECT_EQ(stepCursor, 5 * stepClockParents);
    EXPECT_EQ(SelectBuffer(NEXT)->count, 10 * stepClockParents);
    EXPECT_EQ(document.generationsDone, 13);

    timer.Reset();
    timer.Run(true);
    GrowStep();
    EXPECT_EQ(stepCursor, 10 * stepClockParents);
    stepTimer = nullptr;
    GrowStep();
    EXPECT_EQ(SelectBuffer(NEXT)->count, 32768);
    EXPECT_EQ(document.generationsDone, 14);
}

TEST_F(GenerationStep, AStepWhoseNextIsFullEndsAtOnce)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f)});
    while (PartCapacity(NEXT) < 16384) {
        BeginGeneration();
        GrowStep();
    }
    BeginGeneration();
    ASSERT_LT(document.generationsDone, document.generationsBegun);
    // New colours put the first generation back in NEXT while the step is under way.
    document.Generate(GEN_PALETTE, {5, 6, 7});
    ASSERT_EQ(SelectBuffer(NEXT)->count, SelectBuffer(NEXT)->capacity);
    const PART kept = SelectBuffer(NEXT)->items[0];

    // A frame's budget would end the step after the first block of parents.
    fake.clockStep = 50000;
    TIX timer;
    timer.Reset();
    timer.Run(true);
    stepTimer = &timer;
    GrowStep();
    stepTimer = nullptr;
    EXPECT_EQ(document.generationsDone, document.generationsBegun) << "the step ended in its first frame";
    EXPECT_EQ(stepCursor, PartCapacity(CURRENT));
    EXPECT_EQ(SelectBuffer(NEXT)->items[0].x, kept.x) << "the first generation is left as it is";
}

TEST_F(GenerationStep, CompletionCorrectsPartScaleOnlyInAutoMode)
{
    for (int autoMode : {1, 0}) {
        PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.6f)});
        document.autoMode = autoMode;
        document.partScale = 3.0;
        BeginGeneration();
        GrowStep();
        // Children of parents at 1.0 and 1.2 have scales 0.5 .. 0.72.
        EXPECT_EQ(document.partScale, autoMode ? partScaleTarget / 0.5 : 3.0);
    }
}

TEST_F(GenerationStep, GrowToGenerationGrowsWithoutInputOrTimeBudgetAndKeepsTheFrameTimer)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f), Rule(5, 5, 0.3f, 0.6f)});
    EXPECT_EQ(GenerationDepth(), 1);
    // Past autoLimit, with Tab held and the key delay not passed: none of it matters.
    document.autoLimit = 1;
    fake.keys.insert(KEY_TAB);
    nextKeyTime = frameTime + 100;
    TIX frameTimer;
    stepTimer = &frameTimer;

    EXPECT_EQ(GrowToGeneration(6), 6);
    EXPECT_EQ(PartCapacity(NEXT), 729);
    EXPECT_EQ(SelectBuffer(NEXT)->count, 729);
    EXPECT_EQ(PartCapacity(CURRENT), 243);
    EXPECT_EQ(document.generationsDone, 5);
    EXPECT_EQ(document.generationsBegun, 5);
    EXPECT_EQ(document.autoMode, 1);
    EXPECT_TRUE(fake.sounds.empty());
    EXPECT_EQ(stepTimer, &frameTimer);
    stepTimer = nullptr;

    // A shallower generation asked for changes nothing.
    EXPECT_EQ(GrowToGeneration(2), 6);
    EXPECT_EQ(PartCapacity(NEXT), 729);
}

TEST_F(GenerationStep, GrowToGenerationCompletesTheGenerationUnderWayAndStopsWhereMemoryEnds)
{
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f), Rule(5, 5, 0.3f, 0.6f)});
    ASSERT_TRUE(StartGeneration());
    EXPECT_EQ(GenerationDepth(), 2);
    EXPECT_EQ(SelectBuffer(NEXT)->count, 0);

    partAllocationLimit = 100;
    EXPECT_EQ(GrowToGeneration(8), 4);
    EXPECT_EQ(SelectBuffer(NEXT)->count, 81);
    EXPECT_EQ(document.generationsDone, document.generationsBegun);
}

TEST_F(GenerationStep, GenerationDepthIsZeroWithoutAWholeGeneration)
{
    EXPECT_EQ(GenerationDepth(), 0);
    PlaceComposition({Rule(10, 0, 0, 0.5f), Rule(0, 10, 0, 0.5f)});
    ClearBuffer(NEXT);
    EXPECT_EQ(GenerationDepth(), 0);
}
