/*
 * Tests the TIX stopwatch: Run(true) starts a measurement, each Run(false) stops it and measures
 * from that same start, and Reset clears the measurement along with total and laps. Elapsed
 * reports the last measurement as counter ticks for unit 0, as milliseconds for unit 1 and as
 * seconds for any other unit. The fixture's fake clock lets tests set the counter exactly, while
 * the last two tests use the real clock or poke the fields directly.
 */
#include <gtest/gtest.h>

#include "support/TIX.h"
#include "tests/kit/FakeEngine.h"

// The fake engine drives every stopwatch's counter in microseconds.
class TIXTest : public ::testing::Test {
protected:
    FakeEngine fake;
};

TEST_F(TIXTest, ElapsedIsZeroAfterEachStart)
{
    // The start is taken at construction, so a new watch reads zero in every unit.
    fake.clockMicros = 1000;
    TIX watch;
    for (int unit : {0, 1, 2})
        EXPECT_EQ(watch.Elapsed(unit), 0.0);
    fake.clockMicros = 5000;
    watch.Run(false);
    // Reset after a stop clears the measurement, total and laps.
    watch.Reset();
    EXPECT_EQ(watch.Elapsed(1), 0.0);
    EXPECT_EQ(watch.total, 0.0);
    EXPECT_EQ(watch.laps, 0.0);
    fake.clockMicros = 9000;
    watch.Run(false);
    // Run(true) after a stop starts over, so elapsed returns to zero.
    watch.Run(true);
    EXPECT_EQ(watch.Elapsed(0), 0.0);
}

TEST_F(TIXTest, StopsMeasureFromTheSameStart)
{
    TIX watch;
    watch.Reset();
    watch.Run(true);
    fake.clockMicros += 5000;
    watch.Run(false);
    EXPECT_DOUBLE_EQ(watch.Elapsed(1), 5.0);
    fake.clockMicros += 3000;
    watch.Run(false);
    // 8, not 3: the second stop measures from the Run(true) start, not from the first stop.
    EXPECT_DOUBLE_EQ(watch.Elapsed(1), 8.0);
    // The total sums each stop's ticks: 5000 + 8000 = 13000.
    EXPECT_DOUBLE_EQ(watch.total, 13000.0);
    EXPECT_DOUBLE_EQ(watch.laps, 2.0);
}

TEST_F(TIXTest, UnitsOtherThanZeroAndOneGiveSeconds)
{
    TIX watch;
    fake.clockMicros += 2500000;
    watch.Run(false);
    EXPECT_DOUBLE_EQ(watch.Elapsed(0), 2500000.0);
    EXPECT_DOUBLE_EQ(watch.Elapsed(1), 2500.0);
    // 2500000 ticks at a million per second give 2.5 seconds for every unit other than 0 and 1.
    for (int unit : {2, 7, -1})
        EXPECT_DOUBLE_EQ(watch.Elapsed(unit), 2.5) << "unit " << unit;
}

TEST_F(TIXTest, WideTickDifferencesAreNotTruncated)
{
    TIX watch;
    // 2^33 microseconds: far past what 32 bits hold.
    fake.clockMicros += int64_t{1} << 33;
    watch.Run(false);
    EXPECT_DOUBLE_EQ(watch.Elapsed(0), 8589934592.0);
}

TEST(TIXRealClock, MeasuresForwardOnTheMonotonicClock)
{
    TIX watch;
    // On the real clock a tick is a nanosecond.
    EXPECT_EQ(watch.frequency, 1000000000);
    // A volatile sum cannot be optimised away, so some time passes before the stop.
    volatile double sink = 0;
    for (int i = 0; i < 100000; ++i)
        sink = sink + i;
    watch.Run(false);
    EXPECT_GT(watch.Elapsed(0), 0.0);
    EXPECT_EQ(watch.laps, 1.0);
}

TEST(TIXZeroFrequency, NeitherTrapsNorDividesByZero)
{
    TIX watch;
    watch.frequency = 0;
    // 100 ticks at frequency 0 must give 0 for milliseconds.
    watch.stopCount = watch.startCount + 100;
    EXPECT_EQ(watch.Elapsed(1), 0.0);
}
