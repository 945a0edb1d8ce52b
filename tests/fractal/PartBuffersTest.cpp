/*
 * Tests the two global part buffers, bufferA and bufferB, through their roles. bufferSelector
 * decides which buffer is CURRENT and which is NEXT, and AllocateBuffer, AppendPart, ClearBuffer
 * and ReleaseParts act on the buffer that a role selects. Appends keep the count, the x, y and
 * scale ranges and a 64-bit picture mask up to date, and are refused once the buffer is full. A
 * failed allocation leaves the buffer untouched. ResetFractalGlobals, run before and after each
 * test, empties both buffers and puts the engine's globals back as they are at load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fractal/FractalReset.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/ViewControl.h"

namespace {

class PartBuffers : public ::testing::Test {
protected:
    // Resetting on both sides means no buffer array or changed global carries over between tests.
    void SetUp() override { ResetFractalGlobals(); }
    void TearDown() override { ResetFractalGlobals(); }
};

// Every field is zero and there is no array, as both a cleared buffer and a reset one must be.
void ExpectEmpty(const PART_BUFFER* b)
{
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->capacity, 0);
    EXPECT_EQ(b->items, nullptr);
    EXPECT_EQ(b->minScale, 0);
    EXPECT_EQ(b->maxScale, 0);
    EXPECT_EQ(b->minX, 0);
    EXPECT_EQ(b->maxX, 0);
    EXPECT_EQ(b->minY, 0);
    EXPECT_EQ(b->maxY, 0);
}

} // namespace

TEST_F(PartBuffers, SelectorDecidesWhichBufferPlaysEachRole)
{
    struct Case {
        int32_t selector;
        uint8_t role;
        PART_BUFFER* expected;
    };
    // Selector 0 makes bufferA CURRENT, and any other role, even 7 or 255, counts as NEXT.
    // Selector 1 swaps them.
    const Case cases[] = {
        {0, CURRENT, &bufferA}, {0, NEXT, &bufferB}, {0, 7, &bufferB},  {0, 255, &bufferB},
        {1, CURRENT, &bufferB}, {1, NEXT, &bufferA}, {1, 42, &bufferA},
    };
    for (const Case& c : cases) {
        bufferSelector = c.selector;
        EXPECT_EQ(SelectBuffer(c.role), c.expected) << "selector " << c.selector << " role " << int(c.role);
    }
}

TEST_F(PartBuffers, FirstAppendSetsEveryRangeToItsOwnValues)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 3));
    PART_BUFFER* b = SelectBuffer(NEXT);
    // The first part sets each minimum and maximum to its own value rather than widening from a
    // fresh buffer's zeros, so minX is 250, not 0.
    AppendPart(NEXT, 250, 300, 4, 0.5f, 0.7f, 9);
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(b->minX, 250);
    EXPECT_EQ(b->maxX, 250);
    EXPECT_EQ(b->minY, 300);
    EXPECT_EQ(b->maxY, 300);
    EXPECT_FLOAT_EQ(b->minScale, 0.7f);
    EXPECT_FLOAT_EQ(b->maxScale, 0.7f);

    // Later parts only widen the ranges: -10 lowers minX, 400 raises maxY, and 0.2 and 0.9 set the
    // scale range. The arguments are x, y, picture, angle, scale and colour, in that order.
    AppendPart(NEXT, -10, 400, 1, 0, 0.2f, 0);
    AppendPart(NEXT, 20, 350, 2, 0, 0.9f, 0);
    EXPECT_EQ(b->minX, -10);
    EXPECT_EQ(b->maxX, 250);
    EXPECT_EQ(b->minY, 300);
    EXPECT_EQ(b->maxY, 400);
    EXPECT_FLOAT_EQ(b->minScale, 0.2f);
    EXPECT_FLOAT_EQ(b->maxScale, 0.9f);

    const PART& p = PartAt(NEXT, 0);
    EXPECT_EQ(p.picture, 4);
    EXPECT_EQ(p.x, 250);
    EXPECT_EQ(p.y, 300);
    EXPECT_FLOAT_EQ(p.angle, 0.5f);
    EXPECT_FLOAT_EQ(p.scale, 0.7f);
    EXPECT_EQ(p.color, 9);
    // ItemAt on the buffer and PartAt on the role reach the same element.
    EXPECT_EQ(&ItemAt(b, 2), &PartAt(NEXT, 2));
}

TEST_F(PartBuffers, FullBufferRefusesAndKeepsEverything)
{
    ASSERT_TRUE(AllocateBuffer(CURRENT, 2));
    AppendPart(CURRENT, 1, 2, 3, 0.1f, 0.5f, 6);
    AppendPart(CURRENT, 5, 6, 7, 0.2f, 0.6f, 8);
    PART_BUFFER* b = SelectBuffer(CURRENT);
    PART before[2] = {b->items[0], b->items[1]};
    // A third append to a capacity of 2 is dropped whole: the count, the ranges and the stored
    // parts stay as they were.
    AppendPart(CURRENT, -1000, 1000, 9, 3, 9, 9);
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(b->minX, 1);
    EXPECT_EQ(b->maxX, 5);
    EXPECT_EQ(b->minY, 2);
    EXPECT_EQ(b->maxY, 6);
    EXPECT_FLOAT_EQ(b->maxScale, 0.6f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b->items[i].x, before[i].x);
        EXPECT_EQ(b->items[i].picture, before[i].picture);
    }
}

TEST_F(PartBuffers, CapacityZeroHasAnArrayAndRefusesEveryPart)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 0));
    PART_BUFFER* b = SelectBuffer(NEXT);
    // Even capacity zero gets a non-null array.
    EXPECT_NE(b->items, nullptr);
    AppendPart(NEXT, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->maxX, 0);
    EXPECT_EQ(PartCapacity(NEXT), 0);
    // Reallocating and clearing a zero-capacity buffer frees its array exactly once.
    ASSERT_TRUE(AllocateBuffer(NEXT, 0));
    ClearBuffer(NEXT);
    ExpectEmpty(b);
}

TEST_F(PartBuffers, ClearBufferEmptiesCountsRangesAndArray)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 4));
    AppendPart(NEXT, 3, 4, 0, 0, 0.5f, 0);
    ClearBuffer(NEXT);
    ExpectEmpty(SelectBuffer(NEXT));
    // Clearing an empty buffer is harmless.
    ClearBuffer(NEXT);
    ExpectEmpty(SelectBuffer(NEXT));
}

TEST_F(PartBuffers, AllocateReplacesTheArrayAndEmptiesTheRanges)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 2));
    AppendPart(NEXT, 30, 40, 0, 0, 0.5f, 0);
    ASSERT_TRUE(AllocateBuffer(NEXT, 5));
    PART_BUFFER* b = SelectBuffer(NEXT);
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->capacity, 5);
    // maxX back at 0 shows that the ranges were emptied along with the old parts.
    EXPECT_EQ(b->maxX, 0);
    EXPECT_EQ(PartCapacity(NEXT), 5);
    // Only the selected role's buffer changes.
    EXPECT_EQ(PartCapacity(CURRENT), 0);
}

TEST_F(PartBuffers, FailedAllocationLeavesTheBufferAsItWas)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 2));
    AppendPart(NEXT, 30, 40, 1, 0, 0.5f, 0);
    PART_BUFFER* b = SelectBuffer(NEXT);
    PART* items = b->items;

    // With a limit of 10 parts, 11 is refused and so is a negative capacity, while exactly 10
    // succeeds, so the limit is inclusive.
    partAllocationLimit = 10;
    EXPECT_EQ(NewPartArray(11), nullptr);
    EXPECT_FALSE(AllocateBuffer(NEXT, 11));
    EXPECT_FALSE(AllocateBuffer(NEXT, -1));
    EXPECT_EQ(b->items, items);
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(b->capacity, 2);
    EXPECT_EQ(b->maxX, 30);

    EXPECT_TRUE(AllocateBuffer(NEXT, 10));
    EXPECT_EQ(b->capacity, 10);
}

TEST_F(PartBuffers, ReleasedPartsLeaveEveryPartOutsideTheRangeAsItWas)
{
    // 20000 parts span over a hundred pages; the ranges start and end inside pages, hold
    // whole pages or none, and reach past either end of the buffer.
    constexpr int32_t n = 20000;
    struct Case {
        int32_t first, end;
    } cases[] = {{1000, 9000}, {9000, 9001}, {-5, 300}, {19000, n + 10}, {500, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.end));
        // The buffer is reallocated and refilled for each case, so one release never affects the
        // next.
        ASSERT_TRUE(AllocateBuffer(CURRENT, n));
        for (int32_t i = 0; i < n; ++i)
            AppendPart(CURRENT, static_cast<float>(i), 1, i % 7, 0.5f, 2, i % 256);
        ReleaseParts(CURRENT, c.first, c.end);
#if defined(__linux__)
        // A part well inside a range of many pages was on a page given back: it reads
        // as zeros now.
        if (c.end - c.first > 1000) {
            const PART& inside =
                PartAt(CURRENT, std::max(c.first, 0) + (std::min(c.end, n) - std::max(c.first, 0)) / 2);
            EXPECT_EQ(inside.x, 0.0f);
            EXPECT_EQ(inside.color, 0);
        }
#endif
        // Every part outside [first, end) must keep the x, picture and colour it was given.
        for (int32_t i = 0; i < n; ++i) {
            if (i >= c.first && i < c.end)
                continue;
            const PART& part = PartAt(CURRENT, i);
            ASSERT_EQ(part.x, static_cast<float>(i)) << i;
            ASSERT_EQ(part.picture, i % 7) << i;
            ASSERT_EQ(part.color, i % 256) << i;
        }
    }
    ClearBuffer(CURRENT);
}

TEST_F(PartBuffers, TheBufferKnowsThePicturesOfItsParts)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 8));
    EXPECT_EQ(SelectBuffer(NEXT)->pictures, 0u);
    // Each part adds its picture's bit; 63 and beyond, and negative pictures, share bit 63.
    const uint64_t bit62 = uint64_t{1} << 62, bit63 = uint64_t{1} << 63;
    struct Case {
        int32_t picture;
        uint64_t bits;
    } cases[] = {{0, 1},
                 {5, 1 | 32},
                 {5, 1 | 32},
                 {62, 1 | 32 | bit62},
                 {63, 1 | 32 | bit62 | bit63},
                 {-1, 1 | 32 | bit62 | bit63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // Appending the repeated 5 leaves its already-set bit as it was.
        AppendPart(NEXT, 0, 0, c.picture, 0, 1, 0);
        EXPECT_EQ(SelectBuffer(NEXT)->pictures, c.bits);
    }
    // Clearing drops the mask to 0 along with the parts.
    ClearBuffer(NEXT);
    EXPECT_EQ(SelectBuffer(NEXT)->pictures, 0u);
}

// A reset leaves the buffers empty and the fractal engine's globals as they are at load,
// the document's included.
TEST_F(PartBuffers, ResetEmptiesBothBuffersAndPutsTheGlobalsBackAsAtLoad)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 4));
    AppendPart(NEXT, 1, 2, 0, 0, 1.0f, 0);
    bufferSelector = 1;
    renderCursor = 3;
    partAllocationLimit = 100;
    lastSounds[1] = 4;
    dragging = 1;
    document.transformCount = 3;
    document.zoom = 2.0;
    document.palette[7].r = 9;
    document.seeds = {1, 2, 3};
    ResetFractalGlobals();
    ExpectEmpty(SelectBuffer(CURRENT));
    ExpectEmpty(SelectBuffer(NEXT));
    EXPECT_EQ(bufferSelector, 0);
    EXPECT_EQ(renderCursor, 0);
    EXPECT_EQ(partAllocationLimit, -1);
    // All three lastSounds entries must read -1, not only the one changed.
    EXPECT_EQ(lastSounds[0], -1);
    EXPECT_EQ(lastSounds[1], -1);
    EXPECT_EQ(lastSounds[2], -1);
    EXPECT_EQ(dragging, 0);
    EXPECT_EQ(document.transformCount, 0);
    EXPECT_EQ(document.zoom, 0.0);
    EXPECT_EQ(document.palette[7].r, 0);
    // seeds was set to {1, 2, 3}; its transform field must read 0 again.
    EXPECT_EQ(document.seeds.transform, 0);
}
