/*
 * Checks ImageGrid, a grid of image cells filled across threads, and GridImage's shrinking.
 * Begin(n) starts a set under a new ticket and puts the first n cells in Waiting and the rest in
 * Unused. Deliver, called from any thread, queues an image and label for a ticket and cell.
 * TakeDeliveries, on the frame thread, turns a limited number of queued images into engine
 * textures, marks their cells Shown, advances Version and reports whether anything changed.
 * Deliveries under an old ticket are dropped, and the replaced set's textures are freed one
 * TakeDeliveries call later. Layout places the cells, which CellRect, ImageRect and CellAt then
 * use.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "render/GridImage.h"
#include "render/ImageGrid.h"
#include "tests/kit/FakeEngine.h"

namespace {

// A w x h image of one colour.
GridImage Plain(int w, int h, uint8_t r, uint8_t g = 0, uint8_t b = 0)
{
    // Pixels are row-major, four bytes each in RGBA order, with alpha always 255.
    GridImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i)
        image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    return image;
}

class ImageGridTest : public ::testing::Test {
protected:
    FakeEngine fake;
    ImageGrid grid;

    // The pixels of the texture a cell shows.
    const std::vector<uint8_t>& PixelsOf(int cell) { return fake.textures.at(grid.Texture(cell)).pixels; }
};

} // namespace

TEST_F(ImageGridTest, CellsWaitUntilTheirImagesAreTakenOnTheFrameThread)
{
    // The ticket ties deliveries to this set; only deliveries carrying it are kept.
    const uint64_t ticket = grid.Begin(5);
    for (int cell = 0; cell < ImageGrid::cellCount; ++cell)
        EXPECT_EQ(grid.State(cell), cell < 5 ? ImageGrid::CellState::Waiting : ImageGrid::CellState::Unused) << cell;
    EXPECT_TRUE(grid.Waiting());

    // Delivering on another thread and joining it ensures all five images are queued before the
    // frame thread looks.
    std::thread worker([&] {
        for (int cell = 0; cell < 5; ++cell)
            grid.Deliver(ticket, cell, Plain(4, 2, static_cast<uint8_t>(10 * cell)), "cell " + std::to_string(cell));
    });
    worker.join();
    EXPECT_EQ(grid.State(0), ImageGrid::CellState::Waiting) << "nothing shows before the frame takes it";
    EXPECT_EQ(grid.Texture(0), 0u);

    const uint64_t before = grid.Version();
    // The limit of 3 takes only the first three queued, cells 0 to 2; cells 3 and 4 stay Waiting.
    EXPECT_TRUE(grid.TakeDeliveries(fake, 3));
    EXPECT_NE(grid.Version(), before);
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_EQ(grid.State(cell), cell < 3 ? ImageGrid::CellState::Shown : ImageGrid::CellState::Waiting) << cell;
    EXPECT_EQ(grid.Label(1), "cell 1");
    // The texture is as wide as the 4 x 2 image, and cell 2's first byte is its red, 10 * 2 = 20.
    EXPECT_EQ(fake.Texture_GetWidth(grid.Texture(1), true), 4);
    EXPECT_EQ(PixelsOf(2)[0], 20);

    EXPECT_TRUE(grid.TakeDeliveries(fake, 3));
    EXPECT_FALSE(grid.Waiting());
    const uint64_t settled = grid.Version();
    // The queue is empty by now, so the call reports false and Version stays put.
    EXPECT_FALSE(grid.TakeDeliveries(fake, 3)) << "nothing more came";
    EXPECT_EQ(grid.Version(), settled);
}

TEST_F(ImageGridTest, ALabelSetWhileACellWaitsShowsUntilItsDeliveryBringsOne)
{
    const uint64_t ticket = grid.Begin(2);
    const uint64_t before = grid.Version();
    // Setting a label counts as a change to draw, so Version advances even though no image came.
    grid.SetLabel(1, "this picture\nsecond line");
    EXPECT_NE(grid.Version(), before) << "the screen shows the label";
    EXPECT_EQ(grid.Label(1), "this picture") << "a label is one line";
    EXPECT_EQ(grid.State(1), ImageGrid::CellState::Waiting);
    // The label carried by the delivery replaces the one set while the cell waited.
    grid.Deliver(ticket, 1, Plain(2, 2, 9), "drawn");
    grid.TakeDeliveries(fake, 9);
    EXPECT_EQ(grid.Label(1), "drawn");
    grid.Begin(2);
    EXPECT_EQ(grid.Label(1), "") << "a new set begins without labels";
}

TEST_F(ImageGridTest, AnEmptyImageShowsTheCellWithItsLabelAndNoTexture)
{
    const uint64_t ticket = grid.Begin(2);
    // An empty image still ends the wait: the cell shows its label's first line, but no texture is
    // made.
    grid.Deliver(ticket, 1, GridImage{}, "could not be drawn\nsecond line");
    grid.TakeDeliveries(fake, 9);
    EXPECT_EQ(grid.State(1), ImageGrid::CellState::Shown);
    EXPECT_EQ(grid.Texture(1), 0u);
    EXPECT_EQ(grid.Label(1), "could not be drawn") << "a label is one line";
    EXPECT_TRUE(grid.Waiting()) << "cell 0 still waits";
}

TEST_F(ImageGridTest, ImagesForASetThatWasReplacedAreDroppedAndItsTexturesFreed)
{
    const uint64_t first = grid.Begin(9);
    grid.Deliver(first, 0, Plain(2, 2, 1), "first");
    grid.TakeDeliveries(fake, 9);
    const HTEXTURE shown = grid.Texture(0);
    ASSERT_NE(shown, 0u);
    // Queued for the first set, not yet taken, when the second begins.
    grid.Deliver(first, 1, Plain(2, 2, 2), "late");

    // Each Begin hands out a different ticket, and Ticket() reports the latest one.
    const uint64_t second = grid.Begin(9);
    EXPECT_NE(second, first);
    EXPECT_EQ(grid.Ticket(), second);
    // Carries the first ticket after the second Begin, so it is dropped like the delivery queued
    // before it.
    grid.Deliver(first, 2, Plain(2, 2, 3), "later still");
    grid.Deliver(second, 3, Plain(2, 2, 4), "second");
    grid.TakeDeliveries(fake, 9);
    // Freeing waits one call: the first TakeDeliveries after Begin keeps the old texture, and the
    // next one frees it.
    EXPECT_FALSE(fake.textures.at(shown).freed) << "the frame after may still be drawing it";
    grid.TakeDeliveries(fake, 9);
    EXPECT_TRUE(fake.textures.at(shown).freed) << "the first set's texture goes";
    // The new set starts its cells in Waiting, and nothing from the first set is carried over.
    for (int cell : {0, 1, 2})
        EXPECT_EQ(grid.State(cell), ImageGrid::CellState::Waiting) << cell;
    EXPECT_EQ(grid.Label(3), "second");
    EXPECT_EQ(PixelsOf(3)[0], 4);
    // 9 and -1 lie outside the grid, so these deliveries change nothing and the call reports
    // false.
    grid.Deliver(second, 9, Plain(2, 2, 5), "outside");
    grid.Deliver(second, -1, Plain(2, 2, 5), "outside");
    EXPECT_FALSE(grid.TakeDeliveries(fake, 9)) << "cells outside the grid take nothing";
}

TEST_F(ImageGridTest, AClickIsHitToTheCellInUseUnderIt)
{
    grid.Begin(7);
    // Until Layout runs there are no cell rectangles, so every point hits nothing.
    EXPECT_EQ(grid.CellAt(100, 100), -1) << "before the grid is laid out";
    // The last argument is the height of the label line that each cell keeps free below its image.
    grid.Layout(0, 0, 960, 900, 16);
    for (int cell = 0; cell < ImageGrid::cellCount; ++cell) {
        const ImageGrid::Rect r = grid.CellRect(cell);
        EXPECT_GT(r.width, 250);
        EXPECT_GT(r.height, 250);
        // Cells at or past the Begin count are laid out, but clicks on them give -1.
        const int expected = cell < 7 ? cell : -1;
        EXPECT_EQ(grid.CellAt(r.x + r.width / 2, r.y + r.height / 2), expected) << "centre of " << cell;
        EXPECT_EQ(grid.CellAt(r.x + 1, r.y + 1), expected) << "corner of " << cell;
        EXPECT_EQ(grid.CellAt(r.x - 2, r.y + 2), -1) << "the gap left of " << cell;
    }
    // The cells go in rows, left to right.
    EXPECT_LT(grid.CellRect(0).x, grid.CellRect(1).x);
    EXPECT_EQ(grid.CellRect(0).y, grid.CellRect(2).y);
    EXPECT_LT(grid.CellRect(2).y, grid.CellRect(3).y);
    // The top strip of the window holds the caption line, outside every cell.
    EXPECT_EQ(grid.CellAt(480, 5), -1) << "the caption line";
    EXPECT_EQ(grid.CellAt(-5, 400), -1);
    EXPECT_EQ(grid.CellAt(965, 400), -1);
}

TEST_F(ImageGridTest, AnImageKeepsItsShapeCentredAboveItsLabel)
{
    const uint64_t ticket = grid.Begin(2);
    grid.Layout(0, 0, 960, 900, 16);
    grid.Deliver(ticket, 0, Plain(200, 100, 9), "wide");
    grid.Deliver(ticket, 1, Plain(50, 100, 9), "tall");
    grid.TakeDeliveries(fake, 9);
    const ImageGrid::Rect cell = grid.CellRect(0);
    const ImageGrid::Rect wide = grid.ImageRect(0);
    // Height 100 for width 200 is limited by the cell's width, so the image fills it and its
    // height follows at half.
    EXPECT_FLOAT_EQ(wide.width, cell.width);
    EXPECT_NEAR(wide.width / wide.height, 2.0, 0.02);
    EXPECT_NEAR(wide.x + wide.width / 2, cell.x + cell.width / 2, 1);
    EXPECT_LE(wide.y + wide.height, cell.y + cell.height - 16) << "the label's line stays free";
    const ImageGrid::Rect tall = grid.ImageRect(1);
    // The tall image is limited by the room's height instead, so it comes out narrower than its
    // cell.
    EXPECT_NEAR(tall.height / tall.width, 2.0, 0.05);
    EXPECT_LT(tall.width, grid.CellRect(1).width);
}

// The variations cover the window's thirds: each cell a third of it edge to edge, no
// caption line above them, a click in any pixel of a third is on its cell.
TEST_F(ImageGridTest, ThirdsAreTheWindowsThirdsEdgeToEdgeWithoutACaptionLine)
{
    // Cover::thirds divides the 960 x 960 window into three by three cells of 320, with no gaps
    // and no caption line.
    ImageGrid thirds(ImageGrid::Cover::thirds);
    thirds.Begin(ImageGrid::cellCount);
    thirds.Layout(0, 0, 960, 960, 18);
    for (int cell = 0; cell < ImageGrid::cellCount; ++cell) {
        SCOPED_TRACE(cell);
        const float x = static_cast<float>(cell % 3 * 320), y = static_cast<float>(cell / 3 * 320);
        const ImageGrid::Rect r = thirds.CellRect(cell);
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.y, y);
        EXPECT_EQ(r.width, 320);
        EXPECT_EQ(r.height, 320);
        EXPECT_EQ(thirds.CellAt(x, y), cell);
        // 319.5 past the corner is still inside the same third.
        EXPECT_EQ(thirds.CellAt(x + 319.5f, y + 319.5f), cell);
        // Waiting, the image's room: the cell above its label's line.
        const ImageGrid::Rect room = thirds.ImageRect(cell);
        EXPECT_EQ(room.y, y);
        EXPECT_EQ(room.height, 320 - 18);
    }
}

TEST(GridImage, ShrinkingAveragesThePixelsEachCovers)
{
    // 4 x 2: left half black, right half white; shrunk to 2 x 1.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t v = x < 2 ? 0 : 255;
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    // Shrinking the longer side from 4 to 2 halves both axes, so each output pixel averages a 2 x
    // 2 block: all black on the left, all white on the right.
    GridImage small = GridImage::Shrunk(rgba.data(), 4, 2, 2);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 1);
    EXPECT_EQ(small.rgba, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));

    // One side alternating: the average is the middle grey.
    std::vector<uint8_t> stripes;
    for (int x = 0; x < 8; ++x) {
        const uint8_t v = x % 2 ? 200 : 100;
        stripes.insert(stripes.end(), {v, v, v, 255});
    }
    // Eight pixels become four, so each output averages one 100 and one 200, giving 150.
    GridImage grey = GridImage::Shrunk(stripes.data(), 8, 1, 4);
    ASSERT_EQ(grey.width, 4);
    EXPECT_EQ(grey.rgba[0], 150);

    struct Case {
        int width, height, maxSide, expectWidth, expectHeight;
    };
    // The longer side is scaled to maxSide, and the other side follows by the same ratio: 1920 x
    // 960 gives 256 x 128. 100 x 50 is already within 256 and is left as is. For 5000 x 3, 3 * 256
    // / 5000 is about 0.15, which is kept at 1.
    for (const Case& c : {Case{960, 960, 256, 256, 256}, Case{1920, 960, 256, 256, 128}, Case{100, 50, 256, 100, 50},
                          Case{5000, 3, 256, 256, 1}}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4, 7);
        GridImage out = GridImage::Shrunk(pixels.data(), c.width, c.height, c.maxSide);
        EXPECT_EQ(out.width, c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(out.height, c.expectHeight) << c.width << "x" << c.height;
        EXPECT_EQ(out.rgba.size(), static_cast<size_t>(c.expectWidth) * static_cast<size_t>(c.expectHeight) * 4);
        // Averaging a constant image gives the constant back, so the last byte stays 7.
        EXPECT_EQ(out.rgba.back(), 7);
    }
}
