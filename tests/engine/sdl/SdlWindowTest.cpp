/*
 * Checks two answers the window system gives through the real engine: the desktop size, and a
 * yes/no message box that finds no display and therefore answers no.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/sdl/SdlEngine.h"
#include "tests/kit/RealEngine.h"

// What the window system answers through the real engine.

namespace {

TEST(System, DesktopSizeIsNeverZero)
{
    // Starting from zero means a call that writes nothing fails the checks below.
    int width = 0, height = 0;
    RealEngine::engine->System_GetDesktopSize(&width, &height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST(System, MessageBoxWithoutDisplayAnswersNo)
{
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "a real box would wait for an answer";
    EXPECT_EQ(RealEngine::engine->System_MessageBox("Run full screen?", "Vornaly", MB_BUTTONS_YESNO), ANSWER_NO);
}

} // namespace
