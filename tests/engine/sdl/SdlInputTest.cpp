/*
 * Synthetic key, mouse-button and wheel events go into the real engine's queue the way the window
 * system would deliver them. Each PumpEvents call then marks a frame boundary, and the tests read
 * the result through Input_GetKeyState and Input_GetMouseWheel. The tests check what carries over
 * from one pump to the next and what is cleared.
 */
#include <gtest/gtest.h>

#include "engine/sdl/SdlEngine.h"
#include "tests/kit/RealEngine.h"

// Keys, buttons and the wheel, pushed as the window system would and read through
// the real engine.

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = RealEngine::engine;
        ASSERT_NE(engine, nullptr);
        // Pumping once before each test drains anything already queued, so every test starts from
        // a frame with no pending input.
        engine->PumpEvents();
    }
    SdlEngine* engine = nullptr;
};

TEST_F(Input, TapBetweenFramesCountsForOneFrame)
{
    // Covers a plain character and both mouse buttons as well as named keys. The press and release
    // land in the same frame, yet the key must read as down for that frame, and it must read as up
    // after the next pump, which has no new events.
    for (int key : {KEY_N, KEY_TAB, KEY_SPACE, int{'7'}, KEY_LBUTTON, KEY_RBUTTON}) {
        SCOPED_TRACE(key);
        engine->PushKeyEvent(key, true);
        engine->PushKeyEvent(key, false);
        EXPECT_TRUE(engine->PumpEvents());
        EXPECT_TRUE(engine->Input_GetKeyState(key));
        EXPECT_FALSE(engine->Input_GetKeyState(KEY_X));
        engine->PumpEvents();
        EXPECT_FALSE(engine->Input_GetKeyState(key));
    }
}

TEST_F(Input, HeldKeyStaysHeldUntilReleased)
{
    engine->PushKeyEvent(KEY_A, true);
    engine->PumpEvents();
    // A second pump with no events shows that a held key, unlike a tap, is not cleared when the
    // frame ends.
    engine->PumpEvents();
    EXPECT_TRUE(engine->Input_GetKeyState(KEY_A));
    engine->PushKeyEvent(KEY_A, false);
    engine->PumpEvents();
    EXPECT_FALSE(engine->Input_GetKeyState(KEY_A));
}

// Ctrl stands for two SDL keys and is tracked apart from the others.
TEST_F(Input, CtrlIsHeldAndReleased)
{
    engine->PushKeyEvent(KEY_CTRL, true);
    engine->PumpEvents();
    EXPECT_TRUE(engine->Input_GetKeyState(KEY_CTRL));
    engine->PushKeyEvent(KEY_CTRL, false);
    engine->PumpEvents();
    engine->PumpEvents();
    EXPECT_FALSE(engine->Input_GetKeyState(KEY_CTRL));
}

TEST_F(Input, WheelSumsTheMotionSinceThePreviousFrame)
{
    // Steps within one frame add up, so 1 + 1 - 3 gives -1. The next pump has no motion and reads
    // back as 0, not as the previous sum.
    engine->PushWheelEvent(1);
    engine->PushWheelEvent(1);
    engine->PushWheelEvent(-3);
    engine->PumpEvents();
    EXPECT_EQ(engine->Input_GetMouseWheel(), -1);
    engine->PumpEvents();
    EXPECT_EQ(engine->Input_GetMouseWheel(), 0);
}

} // namespace
