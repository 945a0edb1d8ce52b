#include "tests/kit/FractalFixture.h"

#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fractal/GenerationCost.h"
#include "fractal/MemoryGuard.h"
#include "fractal/MemoryLimits.h"
#include "fractal/WorkRates.h"

namespace {

PART Rule(float x, float y, float angle, float scale)
{
    return PART{0, x, y, angle, scale, 0};
}

std::vector<PART> Rules(int count)
{
    const std::vector<PART> all = {Rule(40, 0, 0.3f, 0.6f), Rule(-30, 20, 2.0f, 0.55f), Rule(0, -35, 4.0f, 0.5f),
                                   Rule(25, 25, 1.0f, 0.45f), Rule(-20, -20, 5.5f, 0.4f)};
    return std::vector<PART>(all.begin(), all.begin() + count);
}

// The resident memory of this process, from /proc/self/status.
int64_t ResidentBytes()
{
    std::ifstream in("/proc/self/status");
    std::stringstream text;
    text << in.rdbuf();
    const std::string status = text.str();
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::stoll(status.substr(at + 6)) * 1024;
}

MemoryLimits Limits(int64_t available, int64_t addressSpaceLeft, int64_t cgroupLeft)
{
    MemoryLimits limits;
    limits.available = available;
    limits.addressSpaceLeft = addressSpaceLeft;
    limits.cgroupLeft = cgroupLeft;
    return limits;
}

MemoryLimits fixedLimits;
MemoryLimits FixedLimits()
{
    return fixedLimits;
}

} // namespace

class GenerationCostTest : public FractalTest {};

TEST(MemoryLimitsText, ReadsTheFiguresOfProcAndTheControlGroup)
{
    EXPECT_EQ(MemoryLimits::ParseMemAvailable("MemTotal:  8000 kB\nMemFree:  100 kB\nMemAvailable:   2048 kB\n"),
              2048 * 1024);
    EXPECT_EQ(MemoryLimits::ParseMemAvailable("MemTotal:  8000 kB\n"), -1);
    EXPECT_EQ(MemoryLimits::ParseVmSize("Name:\tx\nVmPeak:\t  900 kB\nVmSize:\t  812 kB\n"), 812 * 1024);
    EXPECT_EQ(MemoryLimits::ParseCgroupBytes("max\n"), -1);
    EXPECT_EQ(MemoryLimits::ParseCgroupBytes("536870912\n"), 536870912);
    EXPECT_EQ(MemoryLimits::ParseCgroupBytes(""), -1);
    EXPECT_EQ(MemoryLimits::ParseCgroupPath("0::/user.slice/session-3.scope\n"), "/user.slice/session-3.scope");
    EXPECT_EQ(MemoryLimits::ParseCgroupPath("12:memory:/old\n"), "");
}

TEST(MemoryLimitsText, TheLimitsOfThisProcessAreReadWhereTheSystemHasThem)
{
    const MemoryLimits limits = MemoryLimits::Read();
    EXPECT_GT(limits.available, 0) << "Linux reports MemAvailable";
    EXPECT_GT(limits.ResidentRoom(), 0);
}

TEST(MemoryGuardFigures, RefusesWithTheLimitThatIsPassed)
{
    WorkRates rates;
    // 2^20 parents, 2 transforms: an array of 48 MiB.
    const GenerationCost cost = GenerationCost::Predict(1 << 20, 2, 1 << 19, rates);
    ASSERT_EQ(cost.arrayBytes, (int64_t{2} << 20) * 24);
    constexpr int64_t MiB = 1 << 20;
    struct Case {
        MemoryLimits limits;
        const char* says;
    };
    const Case cases[] = {
        {Limits(-1, -1, -1), nullptr},
        {Limits(4096 * MiB, 1024 * MiB, -1), nullptr},
        {Limits(4096 * MiB, 40 * MiB, -1), "48 MiB of address space, 40 MiB are left under the process's limit"},
        {Limits(10 * MiB, -1, -1), "are available"},
        {Limits(4096 * MiB, -1, 12 * MiB), "12 MiB are left under the control group's limit"},
        {Limits(20 * MiB, -1, 300 * MiB), "20 MiB are available"},
    };
    for (const Case& c : cases) {
        const std::string refusal = MemoryRefusal(cost, c.limits, 22);
        if (!c.says) {
            EXPECT_EQ(refusal, "");
            continue;
        }
        EXPECT_NE(refusal.find("Generation 22 (2097152 parts) not begun: it needs "), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
    }
}

TEST(WorkRatesSums, DefaultsUntilMeasuredThenThePartsOverTheSecondsOfRecentWork)
{
    WorkRates rates;
    EXPECT_EQ(rates.GrowthRate(), WorkRates::defaultGrowthRate);
    EXPECT_EQ(rates.DrawingRate(), WorkRates::defaultDrawingRate);
    rates.RecordGrowth(1000000, 0.5);
    rates.RecordGrowth(3000000, 0.5);
    EXPECT_DOUBLE_EQ(rates.GrowthRate(), 4e6);
    EXPECT_EQ(rates.DrawingRate(), WorkRates::defaultDrawingRate);
    // Much later work at another rate outweighs the old.
    for (int i = 0; i < 40; ++i)
        rates.RecordGrowth(10000000, 1.0);
    EXPECT_NEAR(rates.GrowthRate(), 1e7, 1e5);
    rates.RecordDrawing(0, 1.0);
    rates.RecordDrawing(5, 0);
    EXPECT_FALSE(rates.DrawingMeasured()) << "nothing drawn, or no time, measures nothing";
}

TEST_F(GenerationCostTest, PredictedPartsAreTheGrownOnesExactly)
{
    for (int count = 2; count <= 5; ++count) {
        PlaceComposition(Rules(count));
        for (int generation = 2; generation <= 7; ++generation) {
            const GenerationCost cost = GenerationCost::OfNextGeneration();
            ASSERT_EQ(GrowToGeneration(generation), generation);
            EXPECT_EQ(cost.parts, SelectBuffer(NEXT)->count) << count << " transforms, generation " << generation;
            EXPECT_EQ(cost.arrayBytes, static_cast<int64_t>(PartCapacity(NEXT)) * 24);
        }
    }
}

// Generations of 36 MiB or more: arrays the allocator always maps afresh, so that the
// resident memory measured is the growth's own.
TEST_F(GenerationCostTest, PredictedMemoryIsWithinATenthOfTheResidentGrowthMeasured)
{
    struct Case {
        int count;
        int generation;
    };
    const Case cases[] = {{2, 21}, {2, 22}, {3, 14}, {4, 11}, {5, 9}};
    for (const Case& c : cases) {
        PlaceComposition(Rules(c.count));
        ASSERT_EQ(GrowToGeneration(c.generation - 1), c.generation - 1);
        const GenerationCost cost = GenerationCost::OfNextGeneration();
        const int64_t before = ResidentBytes();
        ASSERT_EQ(GrowToGeneration(c.generation), c.generation);
        const int64_t grown = ResidentBytes() - before;
        EXPECT_NEAR(static_cast<double>(cost.residentBytes), static_cast<double>(grown),
                    0.1 * static_cast<double>(grown))
            << c.count << " transforms, generation " << c.generation << ": predicted " << cost.residentBytes
            << ", measured " << grown;
    }
    ClearBuffer(CURRENT);
    ClearBuffer(NEXT);
}

TEST_F(GenerationCostTest, TabUnderTooSmallAnAddressSpaceLimitLeavesThePictureAndSaysWhy)
{
    PlaceComposition(Rules(2));
    // 2^21 parts now; the next needs 96 MiB of address space.
    ASSERT_EQ(GrowToGeneration(21), 21);
    const PART* shown = SelectBuffer(NEXT)->items;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    std::ifstream status("/proc/self/status");
    std::stringstream text;
    text << status.rdbuf();
    const int64_t used = MemoryLimits::ParseVmSize(text.str());
    ASSERT_GT(used, 0);
    // 32 MiB more than the process takes now.
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(used + (32 << 20));
    ASSERT_LE(tight.rlim_cur, saved.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    fake.keys = {KEY_TAB};
    frameTime = nextKeyTime + 1;
    const int32_t begun = document.generationsBegun;
    BeginGeneration();
    const std::string refusal = memoryRefusal;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);

    EXPECT_EQ(document.generationsBegun, begun);
    EXPECT_EQ(SelectBuffer(NEXT)->items, shown) << "the picture stays";
    EXPECT_EQ(PartCapacity(NEXT), 1 << 21);
    EXPECT_NE(refusal.find("Generation 22 (4194304 parts) not begun: it needs 96 MiB of address space"),
              std::string::npos)
        << refusal;
    EXPECT_GT(nextKeyTime, frameTime) << "Tab waits for the key delay, as at the size limit";
}

TEST_F(GenerationCostTest, ACodeGrownPastTheMemoryStopsWhereTheGuardRefuses)
{
    fixedLimits = Limits(2 << 20, -1, -1);
    readMemoryLimits = FixedLimits;
    PlaceComposition(Rules(2));
    // 2^16 parts take 1.5 MiB, the next 3 MiB: refused.
    EXPECT_EQ(GrowToGeneration(30), 16);
    EXPECT_NE(memoryRefusal.find("Generation 17 (131072 parts) not begun"), std::string::npos) << memoryRefusal;
}
