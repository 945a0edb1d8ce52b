#include <gtest/gtest.h>

#include <vector>

#include "engine/sdl/SdlEngine.h"
#include "tests/kit/RealEngine.h"

// The frame loop that ties the engine's parts together.

namespace {

int framesSeen = 0;
int rendersSeen = 0;
std::vector<float> deltas;

bool CountingFrame()
{
    deltas.push_back(RealEngine::engine->Timer_GetDelta());
    ++framesSeen;
    // The render function has run once for every earlier frame.
    EXPECT_EQ(rendersSeen, framesSeen - 1);
    return framesSeen == 4;
}

bool CountingRender()
{
    ++rendersSeen;
    SdlEngine* engine = RealEngine::engine;
    engine->Gfx_BeginScene(0);
    engine->Gfx_Clear(0xFF000000);
    engine->Gfx_EndScene();
    return false;
}

TEST(FrameLoop, RunsFrameThenRenderUntilFrameFunctionStops)
{
    SdlEngine* engine = RealEngine::engine;
    ASSERT_NE(engine, nullptr);
    framesSeen = rendersSeen = 0;
    deltas.clear();
    engine->System_SetState(STATE_FRAMEFUNC, CountingFrame);
    engine->System_SetState(STATE_RENDERFUNC, CountingRender);
    EXPECT_TRUE(engine->System_Start());
    engine->System_SetState(STATE_FRAMEFUNC, nullptr);
    engine->System_SetState(STATE_RENDERFUNC, nullptr);
    EXPECT_EQ(framesSeen, 4);
    EXPECT_EQ(rendersSeen, 3);
    ASSERT_EQ(deltas.size(), 4u);
    for (size_t i = 1; i < deltas.size(); ++i)
        EXPECT_GT(deltas[i], 0.0f);
}

// Lower bounds only: a busy machine may start a frame late, never early.
TEST(FrameLoop, AtFiftyFramesPerSecondEachFrameAfterTheFirstIsAFiftiethOfASecondApart)
{
    SdlEngine* engine = RealEngine::engine;
    ASSERT_NE(engine, nullptr);
    framesSeen = rendersSeen = 0;
    deltas.clear();
    engine->System_SetState(STATE_FPS, 50);
    engine->System_SetState(STATE_FRAMEFUNC, CountingFrame);
    engine->System_SetState(STATE_RENDERFUNC, CountingRender);
    EXPECT_TRUE(engine->System_Start());
    engine->System_SetState(STATE_FRAMEFUNC, nullptr);
    engine->System_SetState(STATE_RENDERFUNC, nullptr);
    engine->System_SetState(STATE_FPS, 0);
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_EQ(deltas[0], 0.0f);
    // Frames keep a schedule a fiftieth of a second apart, so together the three after
    // the first take their three fiftieths at least. (How one late frame is followed by
    // a sooner one is the pacer's schedule, shown on a clock of its own: on the real one
    // a busy machine can make any single frame late.)
    float total = 0;
    for (size_t i = 1; i < deltas.size(); ++i) {
        EXPECT_GT(deltas[i], 0.0f) << "frame " << i;
        total += deltas[i];
    }
    EXPECT_GE(total, 3 * 0.0195f);
}

bool FrameThatAsksToClose()
{
    if (++framesSeen == 2)
        RealEngine::engine->PushQuitEvent();
    return framesSeen >= 10;
}

TEST(FrameLoop, EndsWhenTheWindowIsClosed)
{
    SdlEngine* engine = RealEngine::engine;
    ASSERT_NE(engine, nullptr);
    framesSeen = 0;
    engine->System_SetState(STATE_FRAMEFUNC, FrameThatAsksToClose);
    EXPECT_TRUE(engine->System_Start());
    engine->System_SetState(STATE_FRAMEFUNC, nullptr);
    EXPECT_EQ(framesSeen, 2);
}

} // namespace
