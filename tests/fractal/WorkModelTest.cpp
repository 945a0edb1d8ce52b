#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fractal/WorkModel.h"
#include "fractal/WorkRates.h"

namespace {

// One generation's work as a model records it: its parts, its units and its seconds.
struct Generation {
    double parts;
    double units;
    double seconds;
};

// Seconds of `parts` parts, one unit each, at `nanoseconds` a unit.
Generation At(double parts, double nanoseconds)
{
    return Generation{parts, parts, parts * nanoseconds * 1e-9};
}

// A model that has recorded the generations, each of an item of its own.
WorkModel Recorded(const std::vector<Generation>& generations)
{
    // Records of 1 ms and more weigh in the trend.
    WorkModel model(1e-6, 0, 0.001);
    static int items[WorkModel::kept * 4];
    int item = 0;
    for (const Generation& g : generations)
        model.Record(&items[item++], g.units, 0, g.seconds, g.parts);
    return model;
}

} // namespace

// The cost per unit told for the next generation, in nanoseconds, from generations
// measured as the table has them.
TEST(WorkModelCosts, TheCostFollowsTheLargeGenerationsAndTheirTrend)
{
    struct Case {
        const char* says;
        std::vector<Generation> measured;
        double parts;
        double nanoseconds;
    };
    const double quarter = WorkModel::mostSlope;
    const Case cases[] = {
        {"before anything is measured, the default", {}, 1e5, 1000},
        {"one generation, its own cost", {At(1e5, 80)}, 4e5, 80},
        // Small generations pay for their frames and their beginning all the same: 2 ms
        // besides 100 ns a unit.
        {"generations under a sixteenth of the largest's work do not count",
         {{25, 25, 2e-3}, {125, 125, 2e-3}, {625, 625, 2e-3}, {3125, 3125, 2e-3}, At(15625, 100), At(78125, 100)},
         390625,
         100},
        {"a cost that falls by a tenth as the parts double goes on falling",
         {At(1e5, 100), At(2e5, 90), At(4e5, 81)},
         8e5,
         72.9},
        {"a cost that rises as the parts double goes on rising",
         {At(2e5, 10), At(4e5, 11), At(8e5, 12.1)},
         16e5,
         13.31},
        {"a trend steeper than the steepest is held to it",
         {At(1e5, 100), At(2e5, 50), At(4e5, 25)},
         8e5,
         50 * std::pow(4.0, -quarter)},
        {"the trend is the median slope: one generation slowed by the machine moves it little",
         {At(1e5, 100), At(2e5, 90), At(4e5, 500), At(8e5, 72.9)},
         16e5,
         90 * std::pow(8.0, std::log(0.9) / std::log(2.0))},
        {"two generations make a trend", {At(1e5, 100), At(2e5, 90)}, 4e5, 81},
        {"generations too close in parts make no slope", {At(1e5, 100), At(1.2e5, 90), At(1.4e5, 81)}, 4e5, 90},
        {"shorter generations than the trend's least make no slope", {At(1e3, 100), At(2e3, 90), At(4e3, 81)}, 8e3, 90},
        // The first lineage's generation and the second's largest would make a slope
        // of -2; in the second alone the cost does not move.
        {"generations of two lineages make no slope together", {At(1e5, 400), At(0.5e5, 100), At(2e5, 100)}, 4e5, 100},
    };
    for (const Case& c : cases) {
        const WorkModel model = Recorded(c.measured);
        EXPECT_NEAR(model.Cost(c.parts) * 1e9, c.nanoseconds, 1e-6 * c.nanoseconds) << c.says;
        EXPECT_NEAR(model.Seconds(2 * c.parts, 0, c.parts), 2 * c.parts * c.nanoseconds * 1e-9,
                    1e-6 * 2 * c.parts * c.nanoseconds * 1e-9)
            << c.says << ": the seconds are the units at that cost";
    }
}

TEST(WorkModelCosts, PiecesOfOneGenerationAddUpAndItsPartsAreTheGenerationsOwn)
{
    WorkModel model(1e-6, 0, 0.001);
    int buffer = 0;
    // A generation of 1000 parts drawn over four frames, 250 units in 1 ms each.
    for (int frame = 0; frame < 4; ++frame)
        model.Record(&buffer, 250, 0, 1e-3, 1000);
    ASSERT_EQ(model.Records(), 1);
    EXPECT_DOUBLE_EQ(model.PartsOf(0), 1000) << "the generation's parts, not the pieces' together";
    EXPECT_DOUBLE_EQ(model.UnitsOf(0), 1000);
    EXPECT_DOUBLE_EQ(model.SecondsOf(0), 4e-3);
    // Without the generation's parts the units stand for them.
    int other = 0;
    model.Record(&other, 300, 0, 1e-3);
    model.Record(&other, 300, 0, 1e-3);
    EXPECT_DOUBLE_EQ(model.PartsOf(1), 600);
}

// The window records its drawing frame by frame; the prediction for the next generation
// of a composition of five transforms, whose first generations are small: each frame
// pays 3 ms besides its drawing at 0.5 us a unit, two units a part, and 5 ms besides
// that. The small generations' frames would make the next generation's cost per unit
// several times what it is; the two largest (of 31250 and 156250 units, too few of them
// long enough for a trend) say it.
TEST(WorkRatesDrawing, TheFramesOfSmallGenerationsDoNotCarryTheNextLargeOne)
{
    WorkRates rates;
    static int buffers[8];
    constexpr double besides = 3e-3, rest = 5e-3;
    auto frames = [](double work) { return std::ceil(0.5e-6 * work / WorkRates::frameWorkSeconds); };
    auto seconds = [&](double work) { return 0.5e-6 * work + frames(work) * besides; };
    int64_t parts = 1;
    for (int generation = 1; generation <= 7; ++generation) {
        parts *= 5;
        const double work = 2.0 * static_cast<double>(parts);
        const double n = frames(work);
        for (int frame = 0; frame < static_cast<int>(n); ++frame)
            rates.RecordDrawing(static_cast<int64_t>(static_cast<double>(parts) / n), seconds(work) / n, work / n,
                                WorkRates::Drawer::onProcessor, &buffers[generation], seconds(work) / n + rest, parts);
    }
    const double cost = 0.5 * (seconds(2 * 15625) / (2 * 15625) + seconds(2 * 78125) / (2 * 78125));
    const double work = 2.0 * 390625;
    const double told = rates.DrawSeconds(390625, work);
    EXPECT_NEAR(told, cost * work + std::ceil(cost * work / WorkRates::frameWorkSeconds) * rest, 1e-9);
    const double takes = seconds(work) + frames(work) * rest;
    EXPECT_LT(told, 2 * takes);
    EXPECT_GT(told, 0.5 * takes);
}

// Drawing costs less a unit as parts crowd the target and growth more a child as its
// arrays come afresh; a trend the other way is the machine's noise and is not followed.
// Three generations of 4e5, 8e5 and 16e5 parts, one unit of drawing a part, two
// children for each parent; the cost a unit told for 32e5 parts.
TEST(WorkRatesTrends, DrawingFollowsOnlyAFallingCostAndGrowthOnlyARisingOne)
{
    struct Case {
        const char* says;
        bool drawing;
        double nanoseconds[3];
        double told;
    };
    const Case cases[] = {
        {"drawing that costs a tenth less each generation", true, {100, 90, 81}, 72.9},
        {"drawing that costs a tenth more: the median", true, {100, 110, 121}, 110},
        {"growth that costs a tenth more each generation", false, {10, 11, 12.1}, 13.31},
        {"growth that costs a tenth less: the median", false, {10, 9, 8.1}, 9},
    };
    for (const Case& c : cases) {
        WorkRates rates;
        static int buffers[3];
        double parts = 4e5;
        for (int g = 0; g < 3; ++g, parts *= 2) {
            const auto count = static_cast<int64_t>(parts);
            if (c.drawing)
                rates.RecordDrawing(count, parts * c.nanoseconds[g] * 1e-9, parts, WorkRates::Drawer::onProcessor,
                                    &buffers[g], 0, count);
            else
                rates.RecordGrowth(count, 1.5 * parts * c.nanoseconds[g] * 1e-9, count / 2, &buffers[g]);
        }
        const double told =
            c.drawing ? rates.DrawSeconds(3200000, 32e5) / 32e5 : rates.GrowSeconds(1600000, 3200000) / (1.5 * 32e5);
        EXPECT_NEAR(told * 1e9, c.told, 1e-6 * c.told) << c.says;
    }
}
