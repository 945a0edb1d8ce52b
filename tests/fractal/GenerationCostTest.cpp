#include "tests/kit/FractalFixture.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "fractal/GenerationCost.h"
#include "fractal/MemoryGuard.h"
#include "fractal/MemoryLimits.h"
#include "fractal/PartFill.h"
#include "fractal/WorkModel.h"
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

TEST(WorkModelRecords, TheCostIsTheMedianOfTheLastRecordsEachTheWorkOfOneItem)
{
    WorkModel model(1e-6, 0.5);
    EXPECT_FALSE(model.Measured());
    EXPECT_DOUBLE_EQ(model.Seconds(100, 100), 150e-6) << "the default, with x2 at half the cost";
    int items[WorkModel::kept + 2] = {};
    // Two pieces of one item: one record of 200 units in 2 s.
    model.Record(&items[0], 100, 0, 1.0);
    model.Record(&items[0], 60, 80, 1.0);
    EXPECT_DOUBLE_EQ(model.Cost(), 0.01);
    model.Record(&items[1], 100, 0, 2.0);
    // A record ten times as slow as the others, as a busy machine gives one: the median
    // of 0.01, 0.02 and 0.5 is 0.02.
    model.Record(&items[2], 100, 0, 50.0);
    EXPECT_DOUBLE_EQ(model.Cost(), 0.02);
    model.Record(&items[3], 0, 0, 1.0);
    model.Record(&items[3], 10, 0, 0);
    EXPECT_DOUBLE_EQ(model.Cost(), 0.02) << "nothing done, or no time, is no record";
    // Only the last `kept` records count: six more of 0.03 outweigh all three before.
    for (int i = 2; i < WorkModel::kept + 2; ++i)
        model.Record(&items[i == 2 ? 7 : i], 100, 0, 3.0);
    EXPECT_DOUBLE_EQ(model.Cost(), 0.03);
}

TEST(WorkRatesSums, TheDrawingTakesItsFramesAndTheRestOfEachFrame)
{
    WorkRates rates;
    int buffer = 0;
    // 1000 units of drawing in 60 ms, in frames of 70 ms: 60 us a unit, 10 ms besides.
    rates.RecordDrawing(500, 0.03, 500, WorkRates::Drawer::onProcessor, &buffer, 0.04);
    rates.RecordDrawing(500, 0.03, 500, WorkRates::Drawer::onProcessor, &buffer, 0.04);
    // 2000 units: 120 ms of drawing, four frames of 30 ms, each with its 10 ms.
    EXPECT_NEAR(rates.DrawSeconds(2000, 2000), 0.16, 1e-9);
    EXPECT_NEAR(rates.DrawSeconds(10, 10), 0.0006 + 0.01, 1e-9) << "at least one frame";
    EXPECT_NEAR(rates.DrawSeconds(100, 0), 0.006 + 0.01, 1e-9) << "no work given: one unit a part";
    // Through the engine nothing is measured yet: the default of the other drawer.
    rates.RecordDrawing(1, 1e-6, 0, WorkRates::Drawer::throughEngine, &buffer);
    EXPECT_NEAR(rates.DrawSeconds(1000, 1000), 1000 * 1e-6, 1e-12) << "one measurement of 1 us a unit, no rest";
}

TEST(PartFillWork, APartUnderAPixelIsOneAndAQuadItsSetupAndItsPixels)
{
    PartFill::View view;
    // Pictures of 16 x 16 and 4 x 4 texels, drawn at 2 pixels a texel at scale 1.
    view.pictureTexels = {256, 16};
    view.pixelsPerUnit = 2;
    view.mostPixels = 960 * 960;
    struct Case {
        float scale;
        int32_t picture;
        double work;
    };
    const Case cases[] = {
        // Sides of 0.5 and 0.96 pixels.
        {1.0f / 64, 0, 1},
        {0.12f, 1, 1},
        // A side of 3 pixels: 16 pixels touched.
        {3.0f / 32, 0, PartFill::quadSetup + 16 / PartFill::pixelsPerPart},
        // Mirrored parts are as large.
        {-3.0f / 32, 0, PartFill::quadSetup + 16 / PartFill::pixelsPerPart},
        // Larger than the target: its pixels at most.
        {100.0f, 0, PartFill::quadSetup + 960 * 960 / PartFill::pixelsPerPart},
        // A picture the registry does not have draws nothing.
        {1.0f, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PartFill::OfPart(c.scale,
                                     view.pictureTexels.size() > static_cast<size_t>(c.picture)
                                         ? view.pictureTexels[static_cast<size_t>(c.picture)]
                                         : 0.0f,
                                     view),
                    c.work, 1e-3)
            << c.scale << " picture " << c.picture;
}

// The work of the next generation, told from the parts of this one, is the work of the
// parts it then grows: within a hundredth while every part is looked at (the growth's
// lanes round a scale at the edge of a pixel now and then the other way), within a few
// percent once they are sampled.
TEST_F(GenerationCostTest, TheChildrensWorkToldBeforehandIsTheWorkOfThePartsGrown)
{
    AddPictures(1);
    for (int count = 2; count <= 5; ++count) {
        PlaceComposition(Rules(count));
        const PartFill::View view = PartFill::Current();
        for (int generation = 2; PartCapacity(NEXT) * count <= (1 << 17); ++generation) {
            const double told = PartFill::OfChildren(SelectBuffer(NEXT)->items, SelectBuffer(NEXT)->count,
                                                     document.transforms, count, view);
            const bool sampled = SelectBuffer(NEXT)->count > PartFill::sampled;
            ASSERT_EQ(GrowToGeneration(generation), generation);
            const double grown = PartFill::OfParts(SelectBuffer(NEXT)->items, SelectBuffer(NEXT)->count, view);
            EXPECT_NEAR(told, grown, (sampled ? 0.05 : 0.01) * grown)
                << count << " transforms, generation " << generation;
        }
    }
}

// The predictor against a machine whose costs are not the model's: a part under a pixel
// takes 60 ns, a quad 300 ns and 4 ns a pixel it touches, each frame 8 ms besides its
// 30 ms of drawing; a child 10 ns to grow and a parent 15 ns. Each generation is
// "measured" on it as the window records it, frame by frame, and the next predicted
// before it is grown: from the third generation of a composition on, every prediction
// lies within a factor of two of what the machine then takes. The rates carry over from
// one composition to the next, as in the window.
TEST_F(GenerationCostTest, PredictedTimesAreWithinAFactorOfTwoOfAMachineUnlikeTheModelAfterTwoGenerations)
{
    AddPictures(1);
    WorkRates rates;
    auto drawingSeconds = [](const PART_BUFFER* parts, const PartFill::View& view) {
        double seconds = 0;
        for (int32_t i = 0; i < parts->count; ++i) {
            const double side =
                std::fabs(parts->items[i].scale) * view.pixelsPerUnit * std::sqrt(view.pictureTexels[0]);
            seconds += side < 1 ? 60e-9 : 300e-9 + 4e-9 * (side + 1) * (side + 1);
        }
        return seconds;
    };
    constexpr double frameRest = 0.008;
    for (int count = 2; count <= 5; ++count) {
        PlaceComposition(Rules(count));
        const PartFill::View view = PartFill::Current();
        for (int generation = 2; PartCapacity(NEXT) * count <= (1 << 18); ++generation) {
            const PART_BUFFER* shown = SelectBuffer(NEXT);
            const GenerationCost cost = GenerationCost::Predict(
                shown->count, count, PartCapacity(CURRENT), rates,
                PartFill::OfChildren(shown->items, shown->count, document.transforms, count, view));
            ASSERT_EQ(GrowToGeneration(generation), generation);
            const PART_BUFFER* grown = SelectBuffer(NEXT);
            const int64_t parents = grown->count / count;
            const double growSeconds = 10e-9 * grown->count + 15e-9 * static_cast<double>(parents);
            const double drawing = drawingSeconds(grown, view);
            const double frames = std::max(1.0, std::ceil(drawing / WorkRates::frameWorkSeconds));
            if (generation > 3) {
                const double drawSeconds = drawing + frames * frameRest;
                EXPECT_GE(cost.growSeconds, 0.5 * growSeconds) << count << " transforms, generation " << generation;
                EXPECT_LE(cost.growSeconds, 2 * growSeconds) << count << " transforms, generation " << generation;
                EXPECT_GE(cost.drawSeconds, 0.5 * drawSeconds) << count << " transforms, generation " << generation;
                EXPECT_LE(cost.drawSeconds, 2 * drawSeconds) << count << " transforms, generation " << generation;
            }
            rates.RecordGrowth(grown->count, growSeconds, parents, grown->items);
            const double work = PartFill::OfParts(grown->items, grown->count, view);
            for (int frame = 0; frame < static_cast<int>(frames); ++frame)
                rates.RecordDrawing(static_cast<int64_t>(grown->count / frames), drawing / frames, work / frames,
                                    WorkRates::Drawer::onProcessor, grown->items, drawing / frames + frameRest);
        }
    }
}
