#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "fractal/Variation.h"
#include "raster/CellDrawer.h"

namespace {

CompositionGenome Parent()
{
    CompositionGenome g;
    g.count = 3;
    g.transforms[0] = PART{0, -150, 60, 0.7853982f, 0.55f, 0};
    g.transforms[1] = PART{1, 180, -90, 2.0943952f, 0.6f, 0};
    g.transforms[2] = PART{0, 20, 240, -0.5235988f, 0.52f, 0};
    g.transforms[3] = g.transforms[4] = PART{-1, 0, 0, 0, 0, 0};
    const int32_t start[3] = {200, 90, 140}, step[3] = {9, -13, 5};
    for (int c = 0; c < 3; ++c) {
        g.paletteStart[c] = start[c];
        g.paletteStep[c] = step[c];
    }
    return g;
}

// Two pictures as large as the program's own (parts are sized for them): an opaque white
// square, alpha-blended, and a fainter one, additive.
class CellDrawerTest : public ::testing::Test {
protected:
    static constexpr int side = 256;
    std::vector<uint8_t> square = std::vector<uint8_t>(side * side * 4, 255);
    std::vector<uint8_t> faint = std::vector<uint8_t>(side * side * 4, 60);

    void SetPictures(CellDrawer& drawer)
    {
        drawer.SetPicture(0, square.data(), side, side, side / 2.0f, side / 2.0f, false);
        drawer.SetPicture(1, faint.data(), side, side, side / 2.0f, side / 2.0f, true);
    }

    static std::vector<CellDrawer::Cell> PollAll(CellDrawer& drawer)
    {
        drawer.Wait();
        std::vector<CellDrawer::Cell> cells;
        CellDrawer::Cell cell;
        while (drawer.Poll(cell))
            cells.push_back(std::move(cell));
        return cells;
    }
};

} // namespace

// Every cell asked for comes back once, as drawn on one thread: the composition itself
// as "current", each variation with MakeVariation's genome and label, grown as deep as
// the parts limit allows.
TEST_F(CellDrawerTest, GivesEachCellOnceAsItIsDrawnOnOneThread)
{
    CellDrawer drawer(2);
    SetPictures(drawer);
    const std::vector<int32_t> indices = {-1, 0, 1, 2, 3, 4, 5, 6, 7};
    const uint64_t request = drawer.Request(Parent(), 2, indices, 2, 48, 4096);
    const std::vector<CellDrawer::Cell> cells = PollAll(drawer);
    ASSERT_EQ(cells.size(), indices.size());
    EXPECT_EQ(drawer.Pending(), 0);
    std::set<int32_t> seen;
    for (const CellDrawer::Cell& cell : cells) {
        SCOPED_TRACE(cell.index);
        seen.insert(cell.index);
        EXPECT_EQ(cell.request, request);
        EXPECT_EQ(cell.width, 48);
        EXPECT_EQ(cell.height, 48);
        ASSERT_EQ(cell.rgba.size(), 48u * 48u * 4u);
        if (cell.index < 0) {
            EXPECT_EQ(cell.label, "current");
            EXPECT_TRUE(cell.genome == Parent());
        } else {
            const Variation v = MakeVariation(Parent(), 2, cell.index, 2);
            EXPECT_EQ(cell.label, v.label);
            EXPECT_TRUE(cell.genome == v.genome);
        }
        EXPECT_LE(cell.parts, 4096);
        EXPECT_GT(static_cast<int64_t>(cell.parts) * cell.genome.count, 4096);
        // The parts show: a good share of the cell is lit.
        int lit = 0;
        for (size_t i = 0; i < cell.rgba.size(); i += 4)
            lit += cell.rgba[i] + cell.rgba[i + 1] + cell.rgba[i + 2] > 60 ? 1 : 0;
        EXPECT_GT(lit, 48 * 48 / 20);
        const CellDrawer::Cell alone = drawer.DrawOne(Parent(), 2, cell.index, 2, 48, 4096);
        EXPECT_TRUE(alone.rgba == cell.rgba);
    }
    EXPECT_EQ(seen.size(), indices.size());
}

// A new request replaces the one before: no cell of the old one is given after it.
TEST_F(CellDrawerTest, ANewRequestDropsTheCellsOfTheOldOne)
{
    CellDrawer drawer(2);
    SetPictures(drawer);
    CompositionGenome other = Parent();
    other.transforms[0].x += 60;
    drawer.Request(Parent(), 2, {0, 1, 2, 3, 4, 5, 6, 7}, 2, 64, 1 << 14);
    const uint64_t latest = drawer.Request(other, 3, {0, 1, 2}, 2, 64, 1 << 14);
    const std::vector<CellDrawer::Cell> cells = PollAll(drawer);
    ASSERT_EQ(cells.size(), 3u);
    for (const CellDrawer::Cell& cell : cells) {
        EXPECT_EQ(cell.request, latest);
        EXPECT_TRUE(cell.genome == MakeVariation(other, 3, cell.index, 2).genome);
    }
}
