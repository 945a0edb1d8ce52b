/*
 * Checks the progress bar's text and the way it writes that text to a stream. ProgressBar::Line is
 * tested on its own for the bar, the percentage and the time left. The BarOutput fixture collects
 * everything written into an in-memory stream and gives the bar a clock that returns `now`, which
 * each test moves forward by hand. That makes it possible to check which reports are dropped
 * inside a tenth of a second, what padding and carriage returns are written, and what a cleared,
 * destroyed or disabled bar leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "compose/ProgressBar.h"

namespace {

// What the bar writes, into memory, on a clock the test moves by hand.
class BarOutput : public ::testing::Test {
protected:
    // open_memstream grows `buffer` as the bar writes; buffer and size are up to date only after a
    // flush.
    void SetUp() override { file = open_memstream(&buffer, &size); }
    void TearDown() override
    {
        std::fclose(file);
        std::free(buffer);
    }
    std::string Written()
    {
        // Without this flush, `buffer` and `size` would not yet show the bar's latest writes.
        std::fflush(file);
        return std::string(buffer, size);
    }
    ProgressBar::Clock Clock()
    {
        // Captures `this`, so the bar reads every later change to `now`; the bar must not outlive
        // the fixture.
        return [this] { return now; };
    }

    FILE* file = nullptr;
    char* buffer = nullptr;
    size_t size = 0;
    double now = 100.0;
};

} // namespace

TEST(ProgressBarLine, ShowsTheBarThePercentageAndTheTimeLeft)
{
    struct Case {
        double fraction;
        double elapsed;
        const char* line;
    };
    // Time left is elapsed × (1 − fraction) / fraction: 0.25 after 1 s leaves 3 s; 0.01 after 2 s
    // leaves 198 s, shown as 3 min 18 s. At 0% or 100% no time is shown, and 0.999 fills 19 of the
    // 20 cells.
    const Case cases[] = {
        {0.0, 0.0, "[....................]   0%"},
        {0.0, 5.0, "[....................]   0%"},
        {0.5, 12.0, "[##########..........]  50%  12 s left"},
        {0.25, 1.0, "[#####...............]  25%  3 s left"},
        {0.25, 0.0, "[#####...............]  25%"},
        {0.0099, 2.0, "[....................]   0%"},
        {0.01, 2.0, "[....................]   1%  3 min 18 s left"},
        {0.1, 30.0, "[##..................]  10%  4 min 30 s left"},
        {0.999, 3.0, "[###################.]  99%  1 s left"},
        {1.0, 40.0, "[####################] 100%"},
        {1.5, 40.0, "[####################] 100%"},
        {-0.2, 1.0, "[....................]   0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressBar::Line(c.fraction, c.elapsed), c.line) << c.fraction << " after " << c.elapsed << " s";
}

TEST_F(BarOutput, RedrawsInPlaceAtMostTenTimesASecondAndClearsTheLineWhenDone)
{
    {
        ProgressBar bar(file, Clock());
        bar.Update(0);
        EXPECT_EQ(Written(), "\r[....................]   0%");
        // Within a tenth of a second further reports are dropped.
        now += 0.05;
        // Only 0.05 s after the first draw, so this report is dropped.
        bar.Update(0.2);
        EXPECT_EQ(Written(), "\r[....................]   0%");
        now += 0.06;
        // 0.11 s since the last draw, past the tenth of a second, so this report is drawn.
        bar.Update(0.5);
        EXPECT_EQ(Written(), "\r[....................]   0%\r[##########..........]  50%  1 s left");
        // Reaching the end draws at once; the shorter line covers the longer one's tail.
        now += 0.01;
        bar.Update(1);
        // Ten spaces cover the tail left over from the longer 50% line.
        std::string full = "\r[####################] 100%" + std::string(10, ' ');
        EXPECT_EQ(Written().substr(Written().rfind('\r')), full);
    }
    std::string all = Written();
    // Gone out of scope, the bar erases its line and puts the cursor back at its start.
    EXPECT_EQ(all.substr(all.size() - 29), "\r" + std::string(27, ' ') + "\r");
}

TEST_F(BarOutput, ClearedBarDrawsAgainOnTheNextReport)
{
    ProgressBar bar(file, Clock());
    bar.Update(0.25);
    bar.Clear();
    std::string cleared = Written();
    EXPECT_EQ(cleared.back(), '\r');
    bar.Update(0.25);
    // The clock has not moved since the last draw, yet after Clear the same report is drawn at
    // once.
    EXPECT_EQ(Written().substr(cleared.size()), "\r[#####...............]  25%");
}

TEST_F(BarOutput, DisabledBarWritesNothing)
{
    {
        // A null stream disables the bar; the clock moves a full second before each report, so no
        // write is held back by the tenth-of-a-second limit.
        ProgressBar bar(nullptr, Clock());
        for (double f : {0.0, 0.5, 1.0}) {
            now += 1;
            bar.Update(f);
        }
        bar.Clear();
    }
    EXPECT_EQ(Written(), "");
}
