#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/sdl/FramePacer.h"

// Only lower bounds are checked: a busy machine may start any frame later, never earlier.

using Clock = std::chrono::steady_clock;

TEST(FramePacer, FirstFrameIsDueAtOnceAndEachLaterOneAPeriodAfterTheOneBefore)
{
    auto start = Clock::now();
    FramePacer pacer(100);
    EXPECT_EQ(pacer.NextFrame(), 0.0f);
    for (int frame = 1; frame <= 3; ++frame)
        EXPECT_GT(pacer.NextFrame(), 0.0f) << "frame " << frame;
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

TEST(FramePacer, ALongFrameIsNotMadeUpForByABurst)
{
    FramePacer pacer(100);
    pacer.NextFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // The late frame starts at once and reports the whole wait ...
    EXPECT_GE(pacer.NextFrame(), 0.06f);
    // ... and the next ones keep their period from it instead of catching up.
    float next = pacer.NextFrame();
    EXPECT_GE(next, 0.0099f);
    EXPECT_GE(next + pacer.NextFrame() + pacer.NextFrame(), 0.0299f);
}

TEST(FramePacer, WithoutARateFramesFollowAtOnce)
{
    for (int rate : {0, -5}) {
        SCOPED_TRACE(rate);
        auto start = Clock::now();
        FramePacer pacer(rate);
        EXPECT_EQ(pacer.NextFrame(), 0.0f);
        for (int frame = 0; frame < 100; ++frame)
            EXPECT_GE(pacer.NextFrame(), 0.0f);
        // A hundred frames paced at any rate the program uses would take seconds.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    }
}
