#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdl/FramePacer.h"

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The schedule, on a clock that moves only when a frame works or the pacer waits.
struct ScheduleCase {
    std::string name;
    int framesPerSecond;
    // How long each frame after the first works before asking for the next.
    std::vector<int> workMs;
    // The seconds between frames that the pacer reports, in milliseconds.
    std::vector<int> deltaMs;
};

class FramePacerSchedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(FramePacerSchedule, FramesStartWhenTheScheduleSays)
{
    const ScheduleCase& c = GetParam();
    for (bool wakeEarly : {false, true}) {
        SCOPED_TRACE(wakeEarly ? "sleeps wake a millisecond early" : "sleeps last as asked");
        Clock::time_point t{};
        FramePacer pacer(
            c.framesPerSecond, [&t] { return t; },
            [&t, wakeEarly](Clock::duration wait) {
                t += wakeEarly && wait > milliseconds(1) ? wait - milliseconds(1) : wait;
            });
        EXPECT_EQ(pacer.NextFrame(), 0.0f);
        for (size_t frame = 0; frame < c.workMs.size(); ++frame) {
            t += milliseconds(c.workMs[frame]);
            EXPECT_NEAR(pacer.NextFrame(), static_cast<float>(c.deltaMs[frame]) / 1000.0f, 1e-5f)
                << "frame " << frame + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacerSchedule,
    testing::Values(ScheduleCase{"FramesShorterThanAPeriodAreAPeriodApart", 50, {5, 5, 5}, {20, 20, 20}},
                    ScheduleCase{"AFrameALittleLateIsFollowedByOneALittleSooner", 50, {26, 5, 5}, {26, 14, 20}},
                    ScheduleCase{"AFrameMoreThanAPeriodLateSetsTheScheduleFromItsStart", 50, {50, 5, 5}, {50, 20, 20}},
                    ScheduleCase{"FramesThatWorkLongerThanAPeriodFollowAtOnce", 50, {30, 30, 30}, {30, 30, 30}},
                    ScheduleCase{"WithoutARateEveryFrameIsDueAtOnce", 0, {5, 1, 30}, {5, 1, 30}}),
    [](const testing::TestParamInfo<ScheduleCase>& param) { return param.param.name; });

// On the real clock only lower bounds are checked: a busy machine may start any frame
// later, never earlier.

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
