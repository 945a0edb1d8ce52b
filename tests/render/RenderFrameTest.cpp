#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "state/App.h"
#include "app/ProgramWorld.h"
#include "fractal/FractalReset.h"
#include "fractal/FrameHandler.h"
#include "fractal/GenerationCost.h"
#include "fractal/LineageExplorer.h"
#include "fractal/WorkRates.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/ToneMode.h"
#include "fractal/ViewControl.h"
#include "registry/KIVO.h"
#include "drawing/ColorRGBA.h"
#include "render/Notice.h"
#include "render/LineageDrawing.h"
#include "support/TIX.h"
#include "render/GridImage.h"
#include "render/ImageGrid.h"
#include "render/Overlays.h"
#include "render/PartDrawing.h"
#include "render/RenderFrame.h"
#include "render/TargetRaster.h"
#include "render/TonePass.h"
#include "drawing/gfxFont.h"
#include "drawing/gfxSprite.h"
#include "tests/kit/FakeEngine.h"

namespace {

// A font whose every printable byte is a 4 x 8 glyph on no texture, so that each byte
// of a drawn text is one quad.
std::string TinyFont(int height = 8)
{
    std::string description = "[GFXFONT]\n";
    for (int code = 32; code < 127; ++code) {
        char line[64];
        std::snprintf(line, sizeof line, "Char=%x,0,0,4,%d,0,0\n", code, height);
        description += line;
    }
    return description;
}

// Two pictures, a 960 x 960 target, both fonts, and a palette where entry i is (i, 2i, 3i)
// cut to 255.
class RenderFrameTest : public ::testing::Test {
protected:
    FakeEngine fake;
    ProgramWorld world;

    void SetUp() override
    {
        fake.files["font.fnt"] = TinyFont();
        registry->AddGraphics("a.png", 0, 0, 0, 16, 16, 0, 0, 0);
        registry->AddGraphics("b.png", 0, 0, 0, 8, 8, 0, 0, 0);
        bigFont = new gfxFont("font.fnt");
        smallFont = new gfxFont("font.fnt");
        ASSERT_TRUE(world.CreateTarget());
        document.zoom = 1.0;
        document.partScale = 1.0;
        document.transformCount = 2;
        for (int i = 0; i < 256; ++i)
            document.palette[i] = {std::min(i, 255), std::min(2 * i, 255), std::min(3 * i, 255)};
    }

    // Each frame renders on the input snapshot the recording engine gives at that moment,
    // as the frame loop takes it.
    bool RenderFrame()
    {
        frameInput = FrameInput::Read(fake);
        return ::RenderFrame();
    }

    // NEXT holds n parts of picture 0 with colours 0, 1, 2, ...
    void FillNext(int n, int capacity = -1)
    {
        ASSERT_TRUE(AllocateBuffer(NEXT, capacity < 0 ? n : capacity));
        for (int i = 0; i < n; ++i)
            AppendPart(NEXT, static_cast<float>(i), 0.0f, 0, 0.0f, 1.0f, i % 256);
    }

    size_t PartsDrawn() const { return fake.PartsInto(renderTarget).size(); }

    size_t TargetClears() const
    {
        size_t n = 0;
        for (const auto& clear : fake.clears)
            n += clear.target == renderTarget;
        return n;
    }

    static bool IsPanel(const FakeEngine::Quad& quad)
    {
        return quad.quad.tex == 0 && quad.quad.v[0].col == overlayPanelColor;
    }

    // Quads of the screen scene other than the target itself and the panels behind the
    // texts: the overlays' glyphs.
    size_t GlyphsOnScreen() const
    {
        size_t n = 0;
        for (const auto& quad : fake.QuadsInto(0))
            n += quad.quad.tex != fake.TargetTexture(renderTarget) && !IsPanel(quad);
        return n;
    }

    // Every glyph of the screen lies on a panel drawn before it.
    void ExpectEveryGlyphOnAPanel() const
    {
        std::vector<FakeEngine::Quad> panels;
        size_t glyphs = 0;
        for (const auto& quad : fake.QuadsInto(0)) {
            if (quad.quad.tex == fake.TargetTexture(renderTarget))
                continue;
            if (IsPanel(quad)) {
                panels.push_back(quad);
                continue;
            }
            ++glyphs;
            const bool covered = std::any_of(panels.begin(), panels.end(), [&](const FakeEngine::Quad& panel) {
                return std::all_of(std::begin(quad.quad.v), std::end(quad.quad.v), [&](const gfxVertex& v) {
                    return v.x >= panel.quad.v[0].x && v.x <= panel.quad.v[2].x && v.y >= panel.quad.v[0].y &&
                           v.y <= panel.quad.v[2].y;
                });
            });
            ASSERT_TRUE(covered) << "a glyph at " << quad.quad.v[0].x << ", " << quad.quad.v[0].y;
        }
        EXPECT_GT(glyphs, 0u);
    }
};

} // namespace

TEST(ColorRGBATest, ChannelsAreCutTowardZero)
{
    EXPECT_EQ(ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f).ToARGB(), 0xFFFF7F3Fu);
    EXPECT_EQ(ColorRGBA(0, 0, 0, 0).ToARGB(), 0u);
    EXPECT_EQ(ColorRGBA(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f).ToARGB(), 0xFFC86432u);
}

TEST_F(RenderFrameTest, DrawsEveryPartWithItsPaletteColourWhenTimeAllows)
{
    FillNext(3);
    document.palette[2] = {200, 100, 50};
    registry->originX = 100;
    registry->originY = 50;
    document.partScale = 2.0;
    registry->GetGraphics(1)->sprite->SetHotSpot(4, 3);
    registry->GetGraphics(1)->sprite->SetBlendMode(BLEND_ADDITIVE);
    EXPECT_FALSE(RenderFrame());
    const auto parts = fake.PartsInto(renderTarget);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(renderCursor, 3);
    const FakeEngine::PartRun& run = fake.partRuns[parts[2].run];
    // The third part as NEXT holds it: at x 2, colour 2, picture 0.
    EXPECT_EQ(parts[2].part.x, 2.0f);
    EXPECT_EQ(parts[2].part.picture, 0);
    EXPECT_EQ(run.palette[static_cast<size_t>(parts[2].part.color)], 0xFFC86432u);
    EXPECT_EQ(run.palette[1], 0xFF010203u);
    EXPECT_EQ(run.originX, 100.0f);
    EXPECT_EQ(run.originY, 50.0f);
    EXPECT_EQ(run.partScale, 2.0f);
    // Each picture as its sprite draws it.
    ASSERT_EQ(run.pictures.size(), 2u);
    const gfxPicture& a = run.pictures[0];
    EXPECT_EQ(a.width, 16.0f);
    EXPECT_EQ(a.height, 16.0f);
    EXPECT_EQ(a.hotX, 0.0f);
    EXPECT_EQ(a.blend, BLEND_ALPHA);
    EXPECT_EQ(a.tx1, 0.0f);
    EXPECT_EQ(a.tx2, 16.0f) << "without texture, as the sprite has it: the pixel rectangle";
    const gfxPicture& b = run.pictures[1];
    EXPECT_EQ(b.width, 8.0f);
    EXPECT_EQ(b.hotX, 4.0f);
    EXPECT_EQ(b.hotY, 3.0f);
    EXPECT_EQ(b.blend, BLEND_ADDITIVE);
    EXPECT_EQ(run.scale, 1.0f) << "drawn at the document's zoom";
    EXPECT_EQ(run.clipW, 960);
}

TEST_F(RenderFrameTest, BudgetIsReadEveryFewHundredSmallPartsAndNeverStopsBeforeOnePart)
{
    FillNext(3 * partsPerWatchReading + 10);
    // Every read of the clock passes 40 ms: the budget is spent at the first reading.
    fake.clockStep = 40000;
    RenderFrame();
    EXPECT_EQ(PartsDrawn(), static_cast<size_t>(partsPerWatchReading));
    EXPECT_EQ(renderCursor, partsPerWatchReading);
    RenderFrame();
    EXPECT_EQ(renderCursor, 2 * partsPerWatchReading);
    fake.clockStep = 0;
    RenderFrame();
    EXPECT_EQ(renderCursor, 3 * partsPerWatchReading + 10);
    // Runs follow each other without gap or overlap, and each knows its first part's number.
    int32_t number = 0;
    for (const auto& run : fake.partRuns) {
        EXPECT_EQ(run.firstNumber, number);
        number += static_cast<int32_t>(run.parts.size());
    }
    EXPECT_EQ(number, 3 * partsPerWatchReading + 10);
    EXPECT_EQ(TargetClears(), 1u) << "only the frame that started from part 0 clears";
}

TEST_F(RenderFrameTest, LargePartsReadTheBudgetSooner)
{
    // Picture 0 is 16 x 16: at part scale s a part covers 256 s^2 pixels.
    struct Case {
        double partScale;
        int32_t partsPerFrame;
    } cases[] = {
        // 65536 pixels a part: every part is a reading.
        {16.0, 1},
        // 16384 pixels a part: the fourth reaches the pixels of a reading.
        {8.0, 4},
        // A quarter of a pixel a part: the part count decides.
        {1.0 / 32, partsPerWatchReading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partScale);
        FillNext(2 * partsPerWatchReading);
        document.partScale = c.partScale;
        renderCursor = 0;
        fake.clockStep = 40000;
        RenderFrame();
        EXPECT_EQ(renderCursor, c.partsPerFrame);
    }
}

TEST_F(RenderFrameTest, NoPartIsStartedThatTheTimePerPartSaysWouldPassTheBudget)
{
    // Parts of 65536 pixels go one per run. Each clock reading passes `step` ms: the frame
    // starts at 0, DrawParts reads `step` on entry and 2 * step after the first part, and
    // so measures `step` per part.
    struct Case {
        int64_t stepMs;
        int32_t parts;
    } cases[] = {
        // 24 ms after the first part: a second one would end at 36.
        {12, 1},
        // 16 after one, 24 after two: a third would end at 32.
        {8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepMs);
        FillNext(16);
        document.partScale = 16.0;
        renderCursor = 0;
        fake.clockStep = c.stepMs * 1000;
        RenderFrame();
        EXPECT_EQ(renderCursor, c.parts);
    }
}

TEST_F(RenderFrameTest, PartsOfEverySizeGoToTheEngineAsTheyAreAtTheDocumentsZoom)
{
    // Picture 0 is 16 x 16: at zoom 2 and part scale s it covers 1024 s^2 pixels. The
    // engine draws those under a pixel as one pixel (the real-GL tests check it); what
    // it needs is the parts untouched, their picture's blend mode and the zoom.
    struct Case {
        const char* what;
        int blend;
        double partScale;
    } cases[] = {
        {"a quarter pixel, alpha-blended", BLEND_ALPHA, 1.0 / 64},
        {"a quarter pixel, additive", BLEND_ADDITIVE, 1.0 / 64},
        {"a hundredth of a pixel", BLEND_ALPHA, 1.0 / 320},
        {"one pixel", BLEND_ALPHA, 1.0 / 32},
        {"a large part", BLEND_ADDITIVE, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr int parts = 2000;
        ASSERT_TRUE(AllocateBuffer(NEXT, parts));
        for (int i = 0; i < parts; ++i)
            AppendPart(NEXT, 10.25f + static_cast<float>(i), 20.5f, 0, 0.7f, 1.0f + static_cast<float>(i % 3), 200);
        registry->GetGraphics(0)->sprite->SetBlendMode(c.blend);
        document.partScale = c.partScale;
        document.zoom = 2.0;
        renderCursor = 0;
        fake.partRuns.clear();
        RenderFrame();
        const auto drawn = fake.PartsInto(renderTarget);
        ASSERT_EQ(drawn.size(), static_cast<size_t>(parts));
        for (int i = 0; i < parts; ++i) {
            const gfxPart& part = drawn[static_cast<size_t>(i)].part;
            ASSERT_EQ(part.x, 10.25f + static_cast<float>(i)) << "in order, at " << i;
            EXPECT_EQ(part.y, 20.5f);
            EXPECT_EQ(part.angle, 0.7f);
            EXPECT_EQ(part.scale, 1.0f + static_cast<float>(i % 3));
            EXPECT_EQ(part.color, 200);
        }
        for (const auto& run : fake.partRuns) {
            EXPECT_EQ(run.scale, 2.0f);
            EXPECT_EQ(run.partScale, static_cast<float>(c.partScale));
            EXPECT_EQ(run.pictures[0].blend, c.blend);
        }
    }
}

TEST_F(RenderFrameTest, PartWithUnknownPictureIsSkippedButCounted)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 3));
    AppendPart(NEXT, 0, 0, 0, 0, 1, 0);
    AppendPart(NEXT, 0, 0, 7, 0, 1, 0);
    AppendPart(NEXT, 0, 0, -1, 0, 1, 0);
    RenderFrame();
    EXPECT_EQ(renderCursor, 3);
    EXPECT_EQ(PartsDrawn(), 1u);
}

TEST_F(RenderFrameTest, EmptyNextClearsEveryFrameAndDrawsNothing)
{
    ASSERT_TRUE(AllocateBuffer(NEXT, 4));
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();
    EXPECT_EQ(TargetClears(), 3u);
    EXPECT_EQ(PartsDrawn(), 0u);
    EXPECT_EQ(renderCursor, 0);
}

TEST_F(RenderFrameTest, RightButtonHeldDrawsNoPartAndShowsTheTargetShifted)
{
    FillNext(4);
    fake.keys = {KEY_RBUTTON};
    fake.mouseX = 30;
    fake.mouseY = 40;
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(PartsDrawn(), 0u);
    EXPECT_EQ(renderCursor, 0);
    EXPECT_EQ(TargetClears(), 2u) << "a cursor at 0 still clears, so the dragged picture is empty";

    // The anchor was taken in the last frame without a drag; the target slides by the
    // mouse's motion since.
    fake.keys.clear();
    RenderFrame();
    dragging = 1;
    lastMouseX = 130;
    lastMouseY = 20;
    fake.copies.clear();
    RenderFrame();
    ASSERT_EQ(fake.copies.size(), 1u);
    const FakeEngine::Copy& shown = fake.copies[0];
    EXPECT_EQ(shown.into, 0u);
    EXPECT_EQ(shown.target, renderTarget);
    EXPECT_EQ(shown.x, 100);
    EXPECT_EQ(shown.y, -20);
    EXPECT_EQ(shown.clipW, 960) << "clipped to the logical screen";
}

// A grid (the variations' or the gallery's) covers the window on black: the picture is
// not shown under it.
TEST_F(RenderFrameTest, TheTargetIsCopiedAtWindowScaleOneAndDrawnScaledBelowItUnlessAGridCoversIt)
{
    struct Case {
        double windowScale;
        bool grid;
        size_t copies;
        size_t targetQuads;
    } cases[] = {{1.0, false, 1, 0}, {0.75, false, 0, 1}, {1.0, true, 0, 0}, {0.75, true, 0, 0}};
    ImageGrid grid;
    grid.Begin(ImageGrid::cellCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowScale << (c.grid ? " under a grid" : ""));
        windowScale = c.windowScale;
        shownGrid = c.grid ? &grid : nullptr;
        fake.copies.clear();
        fake.quads.clear();
        RenderFrame();
        size_t targetQuads = 0;
        for (const auto& quad : fake.QuadsInto(0))
            targetQuads += quad.quad.tex == fake.TargetTexture(renderTarget);
        EXPECT_EQ(fake.copies.size(), c.copies);
        EXPECT_EQ(targetQuads, c.targetQuads);
    }
    shownGrid = nullptr;
}

// The grid covers the picture: the help, the part count with the next generation and
// the lineage's line say nothing of what shows; the notice stays.
TEST_F(RenderFrameTest, AGridCoveringTheWindowHasNoneOfThePicturesOverlaysOverIt)
{
    document.transformCount = 3;
    FillNext(5, 81);
    fake.keys = {KEY_LBUTTON, KEY_TAB};
    ImageGrid grid;
    grid.Begin(0);
    for (bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "under a grid" : "over the picture");
        shownGrid = covered ? &grid : nullptr;
        fake.quads.clear();
        RenderFrame();
        if (covered)
            EXPECT_EQ(GlyphsOnScreen(), 0u);
        else
            EXPECT_GT(GlyphsOnScreen(), 3 * std::string("Number of parts: 81").size());
    }
    ShowNotice("Code copied");
    fake.quads.clear();
    RenderFrame();
    EXPECT_EQ(GlyphsOnScreen(), 3 * std::string("Code copied").size()) << "the notice alone";
    shownGrid = nullptr;
}

// The variations mark their middle cell, the picture they vary: its label is drawn in
// the caption's yellow, the others' in white.
TEST_F(RenderFrameTest, TheMarkedCellsLabelIsDrawnInTheCaptionsColour)
{
    ImageGrid grid;
    const uint64_t ticket = grid.Begin(2, 1);
    grid.Deliver(ticket, 0, GridImage{}, "a");
    grid.Deliver(ticket, 1, GridImage{}, "b");
    shownGrid = &grid;
    grid.TakeDeliveries(fake, ImageGrid::cellCount);
    fake.quads.clear();
    RenderFrame();
    std::vector<uint32_t> colours;
    for (const auto& quad : fake.QuadsInto(0))
        if (quad.quad.tex != fake.TargetTexture(renderTarget) && !IsPanel(quad))
            colours.push_back(quad.quad.v[0].col);
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFF20u}));
    shownGrid = nullptr;
}

TEST_F(RenderFrameTest, InToneModeThePartsAddUpInAFloatTargetThatTheRenderTargetShowsThroughTheCurve)
{
    FillNext(3);
    toneMode.on = true;
    fake.targetLevel = 6.0f;
    RenderFrame();
    ASSERT_NE(toneTarget, 0u);
    EXPECT_EQ(fake.PartsInto(toneTarget).size(), 3u);
    EXPECT_EQ(PartsDrawn(), 0u) << "nothing is drawn into the 8-bit target itself";
    // The white is the blocks' level (all alike here), from blocks of 4 x 4 pixels. A
    // pass draws the curve in bands, all of them in a frame that has the time.
    auto tonePasses = [&] {
        return static_cast<double>(std::count_if(fake.calls.begin(), fake.calls.end(),
                                                 [](const std::string& c) { return c.rfind("RenderTone", 0) == 0; })) /
               TonePass::bands;
    };
    EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "TargetReadLevels 4"), fake.calls.end());
    EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(),
                        "RenderTone " + std::to_string(toneTarget) + " into " + std::to_string(renderTarget) +
                            " white 6.000000"),
              fake.calls.end());
    EXPECT_EQ(tonePasses(), 1);
    // The screen shows the render target as ever.
    ASSERT_FALSE(fake.copies.empty());
    EXPECT_EQ(fake.copies.back().target, renderTarget);

    // Nothing new drawn and the same brightness: the render target stands as it is.
    RenderFrame();
    EXPECT_EQ(tonePasses(), 1);
    // A brighter picture needs the pass again, with no part drawn again.
    toneMode.brightness = 3;
    RenderFrame();
    EXPECT_EQ(tonePasses(), 2);
    EXPECT_EQ(fake.PartsInto(toneTarget).size(), 3u);

    // Out of tone mode the parts go into the render target again.
    toneMode.on = false;
    renderCursor = 0;
    RenderFrame();
    EXPECT_EQ(PartsDrawn(), 3u);
    EXPECT_EQ(tonePasses(), 2);
}

TEST_F(RenderFrameTest, WithoutAFloatTargetToneModeDrawsAsBefore)
{
    FillNext(2);
    toneMode.on = true;
    fake.targetsFail = true;
    RenderFrame();
    EXPECT_EQ(toneTarget, 0u);
    EXPECT_EQ(PartsDrawn(), 2u);
}

TEST_F(RenderFrameTest, InformationOverlayShowsWhileTheLeftButtonIsHeld)
{
    FillNext(1);
    RenderFrame();
    frameTime = 1000;
    fake.quads.clear();
    RenderFrame();
    EXPECT_EQ(GlyphsOnScreen(), 0u);

    fake.keys = {KEY_LBUTTON};
    fake.quads.clear();
    RenderFrame();
    size_t helpGlyphs = 0;
    for (const char* c = helpText; *c; ++c)
        helpGlyphs += *c != '\n';
    EXPECT_EQ(GlyphsOnScreen(), 3 * (std::string(productName).size() + helpGlyphs));
    // The last copy of each text is the bright one, over two dark shadows.
    EXPECT_EQ(fake.QuadsInto(0).back().quad.v[0].col, 0xFFFFFF20u);
    ExpectEveryGlyphOnAPanel();
}

TEST_F(RenderFrameTest, HelpTextKeepsItsLinesAndHasOneForEachKeyAddedSince)
{
    std::string text = helpText;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 35);
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text.find('%'), std::string::npos);
    EXPECT_NE(text.find("\n\n\n_____ Control _____\nN - New screen\nB - New colors\nMouseWheel - Zoom screen\n"
                        "MouseRightButton+Move - Position\nMouseWheel+CTRL - Zoom parts\nTab - Next iteration\n"
                        "A - Auto mode on\nI - Info\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nS - Save picture\nC+CTRL - Copy code\nV+CTRL - Show copied code\n"
                        "Backspace/Left - Picture before\nRight - Picture after\n"
                        "T - Tone mode\nB+CTRL/SHIFT - Brighter/darker in tone mode\n"
                        "L/MouseMiddleButton - Lineage of a part (Esc ends)\nV - "),
              std::string::npos);
    EXPECT_NE(text.find("\nV - Variations: click one to take it\nMouseWheel+CTRL on variations - Bolder/smaller\n"
                        "Escape - Leave variations\nX - Exits application\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nI - Info\nF - Save as favourite\nG - Gallery of saved pictures\nS - Save picture\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nX - Exits application\n\n\nThank you for\n\n"), std::string::npos);
}

TEST_F(RenderFrameTest, OverlayTextIsDrawnAsItStandsNotAsAFormat)
{
    FillNext(1);
    RenderFrame();
    frameTime = 1000;
    ShowNotice("100% of %s saved");
    fake.quads.clear();
    RenderFrame();
    const std::string shown = "100% of %s saved";
    EXPECT_EQ(GlyphsOnScreen(), 3 * shown.size());
    ExpectEveryGlyphOnAPanel();
}

TEST_F(RenderFrameTest, ALongNoticeBreaksIntoLinesInsideTheWindow)
{
    FillNext(1);
    RenderFrame();
    frameTime = 1000;
    // The test font's glyphs are 4 pixels wide: 300 characters are 1200 pixels.
    std::string text = "Could not save: no permission to write into the folder ";
    while (text.size() < 300)
        text += "/folder";
    ShowNotice(text);
    fake.quads.clear();
    RenderFrame();
    float left = 1e9f, right = -1e9f, top = 1e9f, lowest = 0;
    for (const auto& quad : fake.QuadsInto(0)) {
        for (const gfxVertex& v : quad.quad.v) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            lowest = std::max(lowest, v.y);
        }
    }
    EXPECT_GE(left, 0.0f);
    EXPECT_LE(right, 960.0f);
    EXPECT_LE(lowest, 960.0f);
    // A one-line notice's panel begins 8 pixels above its line at 900.
    EXPECT_LT(top, 900.0f - 8) << "several lines, growing upwards";
    ExpectEveryGlyphOnAPanel();
}

TEST_F(RenderFrameTest, PartCountShowsTheFullSizeWhileTheGenerationIsDrawn)
{
    // 27 parents with 3 transforms: NEXT holds 81 places, 5 made so far.
    document.transformCount = 3;
    FillNext(5, 81);
    RenderFrame();
    EXPECT_DOUBLE_EQ(infoUntil, frameTime + 87.5);
    const std::string text = "Number of parts: 81";
    const std::string cost = NextGenerationLine(GenerationCost::OfNextGeneration());
    EXPECT_EQ(cost.substr(0, 27), "Next generation: 243 parts,");
    EXPECT_EQ(GlyphsOnScreen(), 3 * (text.size() + cost.size()));
    EXPECT_EQ(fake.QuadsInto(0).back().quad.v[0].col, 0xFFFFFFFFu);
}

TEST_F(RenderFrameTest, PartCountStaysFor87AndAHalfFrameUnitsAfterTheKeysAreReleased)
{
    FillNext(2);
    RenderFrame();
    fake.keys = {KEY_I};
    frameTime = 10;
    RenderFrame();
    EXPECT_DOUBLE_EQ(infoUntil, 97.5);
    fake.keys.clear();
    struct Case {
        double time;
        bool shows;
    };
    for (Case c : {Case{50, true}, Case{97.4, true}, Case{97.5, false}, Case{200, false}}) {
        frameTime = c.time;
        fake.quads.clear();
        RenderFrame();
        EXPECT_EQ(GlyphsOnScreen() > 0, c.shows) << "at " << c.time;
    }
}

TEST_F(RenderFrameTest, MaxItemsSuffixExactlyWhereGrowthStops)
{
    struct Case {
        int capacity;
        const char* text;
    };
    const Case cases[] = {{8388608, "Number of parts: 8388608"}, {16777216, "Number of parts: 16777216 (max items)"}};
    for (const Case& c : cases) {
        // Only the capacity counts; the array itself stays small.
        ASSERT_TRUE(AllocateBuffer(NEXT, 1));
        SelectBuffer(NEXT)->capacity = c.capacity;
        renderCursor = 0;
        fake.keys = {KEY_TAB};
        fake.quads.clear();
        RenderFrame();
        // Below the limit the next generation's cost is told too; at it there is none.
        const GenerationCost next = GenerationCost::OfNextGeneration();
        const size_t costGlyphs = next.beyondLimit ? 0 : NextGenerationLine(next).size();
        EXPECT_EQ(costGlyphs > 0, c.capacity == 8388608);
        EXPECT_EQ(GlyphsOnScreen(), 3 * (std::string(c.text).size() + costGlyphs)) << c.text;
        SelectBuffer(NEXT)->capacity = 1;
    }
}

TEST_F(RenderFrameTest, PartCountShowsTheCodeOnASecondLine)
{
    FillNext(2);
    RenderFrame();
    shownCode = "VN1-ABC";
    fake.keys = {KEY_I};
    fake.quads.clear();
    RenderFrame();
    const std::string count = "Number of parts: 2";
    const std::string cost = NextGenerationLine(GenerationCost::OfNextGeneration());
    EXPECT_EQ(GlyphsOnScreen(), 3 * (count.size() + shownCode.size() + std::string(codeCopyHint).size() + cost.size()));
    ExpectEveryGlyphOnAPanel();
    const auto screen = fake.QuadsInto(0);
    EXPECT_GT(screen.back().quad.v[0].y, screen[1].quad.v[0].y + 10) << "the code and the cost sit under the count";
}

TEST_F(RenderFrameTest, ACodeTooWideForTheWindowBreaksAfterADashAndStaysInside)
{
    FillNext(2);
    windowScale = 0.5;
    // The test font's glyphs are 4 pixels wide: 123 characters do not fit 480 pixels.
    shownCode = "VN1";
    for (int i = 0; i < 15; ++i)
        shownCode += "-ABCDEFG";
    fake.keys = {KEY_I};
    RenderFrame();
    auto quads = fake.QuadsInto(0);
    float left = 1e9f, right = -1e9f;
    float lowest = 0;
    for (size_t i = 1; i < quads.size(); ++i) {
        for (const gfxVertex& v : quads[i].quad.v) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            lowest = std::max(lowest, v.y);
        }
    }
    EXPECT_GE(left, 0.0f);
    EXPECT_LE(right, 480.0f);
    EXPECT_GT(lowest, (50 + 2 * 20) * 0.5f) << "two lines of code under the count";
}

TEST_F(RenderFrameTest, BelowWindowScaleOneTextIsDrawnAtTheFontsOwnSizeInWindowPixels)
{
    windowScale = 0.75;
    fake.keys = {KEY_LBUTTON};
    RenderFrame();
    auto quads = fake.QuadsInto(0);
    ASSERT_GT(quads.size(), 1u);
    // The target is shown at the window scale; every glyph after it at scale 1.
    EXPECT_EQ(quads[0].scale, 0.75f);
    float left = 1e9f, right = -1e9f, lowest = 0;
    for (size_t i = 1; i < quads.size(); ++i) {
        EXPECT_EQ(quads[i].scale, 1.0f);
        for (const gfxVertex& v : quads[i].quad.v) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            lowest = std::max(lowest, v.y);
        }
    }
    // Centred in the 720-pixel window, and the help ends inside it.
    EXPECT_NEAR((left + right) * 0.5f, 360.0f, 2.0f);
    EXPECT_LE(lowest, 720.0f);
}

TEST_F(RenderFrameTest, BelowWindowScaleOneThePartCountsLinesStayApart)
{
    // Lines of 20 pixels: more than the gap between the count and the code, scaled by 0.5.
    fake.files["tall.fnt"] = TinyFont(20);
    delete smallFont;
    smallFont = new gfxFont("tall.fnt");
    FillNext(2);
    windowScale = leastWindowScale;
    shownCode = "VN1-ABC";
    fake.keys = {KEY_I};
    RenderFrame();
    std::set<float> lines;
    for (const auto& quad : fake.QuadsInto(0)) {
        const bool glyph = !IsPanel(quad) && quad.quad.tex != fake.TargetTexture(renderTarget);
        if (glyph && quad.quad.v[0].col == 0xFFFFFFFF)
            lines.insert(quad.quad.v[0].y);
    }
    ASSERT_EQ(lines.size(), 4u) << "the count, the code, the hint and the next generation's cost";
    for (auto line = std::next(lines.begin()); line != lines.end(); ++line)
        EXPECT_GE(*line - *std::prev(line), 20.0f);
}

TEST_F(RenderFrameTest, InTheLowestWindowTheHelpShrinksToEndInsideIt)
{
    // Lines of 20 pixels: the help is higher than the 480 pixels of the window.
    fake.files["tall.fnt"] = TinyFont(20);
    delete smallFont;
    smallFont = new gfxFont("tall.fnt");
    windowScale = leastWindowScale;
    fake.keys = {KEY_LBUTTON};
    RenderFrame();
    auto quads = fake.QuadsInto(0);
    ASSERT_GT(quads.size(), 1u);
    float top = 1e9f, lowest = 0;
    for (size_t i = 1; i < quads.size(); ++i) {
        for (const gfxVertex& v : quads[i].quad.v) {
            top = std::min(top, v.y);
            lowest = std::max(lowest, v.y);
        }
    }
    EXPECT_GE(top, 0.0f);
    EXPECT_LE(lowest, 480.0f);
    ExpectEveryGlyphOnAPanel();
}

TEST_F(RenderFrameTest, WithoutPicturesTheWindowSaysWhereToPutThem)
{
    noPicturesText = "No pictures yet";
    RenderFrame();
    EXPECT_EQ(GlyphsOnScreen(), 0u) << "the registry has pictures";

    delete registry;
    registry = new KIVO();
    fake.quads.clear();
    RenderFrame();
    // Each byte is one glyph of the test font, drawn three times for its shadow.
    EXPECT_EQ(GlyphsOnScreen(), 3 * std::string("No pictures yet").size());
}

// A frame in which nothing changes asks the engine to keep the screen, due when the part
// count's overlay ends, and draws nothing on it. Whatever changes what the screen shows,
// and input that acts over the frames to come, draws it again; so does an engine that
// cannot keep it.
TEST_F(RenderFrameTest, AFrameThatChangesNothingKeepsTheScreen)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"the mouse moved", [this] { fake.mouseX = 300; }, false},
        {"a key held", [this] { fake.keys = {KEY_A}; }, true},
        {"the wheel turned", [this] { fake.wheel = 1; }, true},
        {"a notice", [] { ShowNotice("Saved"); }, true},
        {"the picture to be drawn again", [] { renderCursor = 0; }, true},
        {"the part count's overlay over", [] { frameTime = 97.5; }, true},
        {"an engine that cannot keep the screen", [this] { fake.keepsScreen = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRenderFrame();
        fake.keepsScreen = true;
        fake.keepRequests.clear();
        renderCursor = 0;
        FillNext(3);
        // The first frame draws the parts with I held: the part count shows until 97.5.
        frameTime = 10;
        fake.keys = {KEY_I};
        RenderFrame();
        fake.keys.clear();
        EXPECT_TRUE(fake.keepRequests.empty());
        const size_t shown = fake.copies.size();
        RenderFrame();
        ASSERT_EQ(fake.keepRequests.size(), 1u);
        EXPECT_NEAR(fake.keepRequests[0], 87.5 * framePeriod, 1e-4) << "due when the part count ends";
        EXPECT_EQ(fake.copies.size(), shown) << "a kept screen is not drawn";
        c.change();
        RenderFrame();
        EXPECT_EQ(fake.copies.size() > shown, c.drawn);
        fake.wheel = 0;
        fake.mouseX = 0;
        ClearNotice();
    }
}

// On a software GL the parts are drawn on the processor: none goes to the engine, the
// rows they reach go up into the target, and a frame with nothing to draw uploads none.
TEST_F(RenderFrameTest, OnASoftwareRendererThePartsAreDrawnOnTheProcessorAndTheirRowsUploaded)
{
    fake.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    ChoosePartDrawing(nullptr);
    ASSERT_NE(targetRaster, nullptr);
    // Picture 0 is 16 x 16 plain white, hot spot at its corner: parts at x 0..2, y 0
    // with the origin at (100, 200) cover rows 200..215.
    registry->originX = 100;
    registry->originY = 200;
    FillNext(3);
    RenderFrame();
    EXPECT_EQ(renderCursor, 3);
    EXPECT_EQ(PartsDrawn(), 0u);
    ASSERT_EQ(fake.rowWrites.size(), 1u);
    // A copy: the list of writes grows below.
    const FakeEngine::RowWrite rows = fake.rowWrites[0];
    EXPECT_EQ(rows.target, renderTarget);
    EXPECT_EQ(rows.firstRow, 200);
    EXPECT_EQ(rows.rowCount, 16);
    // Column 110 of the first row: the last part's colour (2, 4, 6), opaque.
    const uint8_t* pixel = rows.rgba.data() + 110 * 4;
    EXPECT_EQ(pixel[0], 2);
    EXPECT_EQ(pixel[1], 4);
    EXPECT_EQ(pixel[2], 6);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_EQ(targetRaster->Pixels()[(200 * 960 + 110) * 4 + 1], 4);

    RenderFrame();
    EXPECT_EQ(fake.rowWrites.size(), 1u) << "nothing drawn, nothing uploaded";

    // Drawn again from the first part: the target and the raster are cleared first.
    renderCursor = 0;
    const size_t clears = TargetClears();
    RenderFrame();
    EXPECT_EQ(TargetClears(), clears + 1);
    ASSERT_EQ(fake.rowWrites.size(), 2u);
    EXPECT_EQ(fake.rowWrites[1].rgba, rows.rgba);
}

// Tone mode adds the parts up in GL's float target, which the raster's 8-bit pixels
// cannot hold: on a software GL the parts go through GL while it is on and back on the
// processor once it is off, the drawing begun afresh there.
TEST_F(RenderFrameTest, ToneModeOnASoftwareRendererDrawsThroughGl)
{
    fake.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    ChoosePartDrawing(nullptr);
    ASSERT_NE(targetRaster, nullptr);
    FillNext(3);
    toneMode.on = true;
    fake.targetLevel = 6.0f;
    RenderFrame();
    ASSERT_NE(toneTarget, 0u);
    EXPECT_EQ(fake.PartsInto(toneTarget).size(), 3u);
    EXPECT_TRUE(fake.rowWrites.empty()) << "nothing drawn on the processor";
    EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(),
                        "RenderTone " + std::to_string(toneTarget) + " into " + std::to_string(renderTarget) +
                            " white 6.000000"),
              fake.calls.end());

    struct Case {
        const char* what;
        // The render cursor as the switch leaves it.
        int32_t cursor;
    };
    const Case cases[] = {{"as T leaves it", 0}, {"left where the drawing ended", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toneMode.on = true;
        renderCursor = 0;
        RenderFrame();
        const size_t toneParts = fake.PartsInto(toneTarget).size();
        const size_t writes = fake.rowWrites.size();
        const size_t clears = TargetClears();
        toneMode.on = false;
        renderCursor = c.cursor;
        RenderFrame();
        EXPECT_EQ(renderCursor, 3);
        EXPECT_EQ(fake.PartsInto(toneTarget).size(), toneParts);
        EXPECT_EQ(PartsDrawn(), 0u);
        EXPECT_EQ(TargetClears(), clears + 1) << "the render target and the raster begin afresh";
        EXPECT_EQ(fake.rowWrites.size(), writes + 1) << "the parts go up from the raster again";
    }
}

// A frame in tone mode whose only change is the pass (another brightness) shows it
// instead of keeping the screen.
TEST_F(RenderFrameTest, AnIdleFrameInToneModeDoesNotSkipAPassThatIsDue)
{
    fake.keepsScreen = true;
    toneMode.on = true;
    FillNext(3);
    RenderFrame();
    RenderFrame();
    ASSERT_EQ(fake.keepRequests.size(), 1u) << "the drawing is done and the pass shown";
    const size_t shown = fake.copies.size();
    const auto tonePasses = [&] {
        return static_cast<double>(
                   std::count_if(fake.calls.begin(), fake.calls.end(),
                                 [](const std::string& call) { return call.rfind("RenderTone", 0) == 0; })) /
               TonePass::bands;
    };
    const auto passes = tonePasses();
    toneMode.brightness = 2;
    RenderFrame();
    EXPECT_EQ(tonePasses(), passes + 1);
    EXPECT_EQ(fake.keepRequests.size(), 1u);
    EXPECT_GT(fake.copies.size(), shown) << "the new pass is shown";
    RenderFrame();
    EXPECT_EQ(fake.keepRequests.size(), 2u) << "and then the screen is kept again";
    EXPECT_EQ(tonePasses(), passes + 1);
}

// A frame whose time is spent takes one step of the tone pass: the levels, then each
// band of rows. A part drawn while a pass is under way shows in the bands after it, but
// the picture counts as shown only once a pass has read the levels after the last part
// and drawn every band since.
TEST_F(RenderFrameTest, ATonePassSpreadOverFramesEndsWithLevelsReadAfterTheLastPart)
{
    FillNext(3, 4);
    toneMode.on = true;
    fake.targetLevel = 6.0f;
    // Every reading of the clock 20 ms on: each step fills what is left of a frame.
    fake.clockStep = 20000;
    const auto levelReadings = [&] {
        return std::count_if(fake.calls.begin(), fake.calls.end(),
                             [](const std::string& call) { return call.rfind("TargetReadLevels", 0) == 0; });
    };
    const int height = static_cast<int>(baseHeight);
    struct Band {
        float white;
        int top, bottom;
    };
    const auto expectBands = [&](size_t first, const std::vector<Band>& bands) {
        ASSERT_EQ(fake.toneDraws.size(), first + bands.size());
        for (size_t i = 0; i < bands.size(); ++i) {
            SCOPED_TRACE(first + i);
            const FakeEngine::ToneDraw& draw = fake.toneDraws[first + i];
            EXPECT_EQ(draw.source, toneTarget);
            EXPECT_EQ(draw.into, renderTarget);
            EXPECT_FLOAT_EQ(draw.white, bands[i].white);
            EXPECT_EQ(draw.clipY, bands[i].top);
            EXPECT_EQ(draw.clipY + draw.clipH, bands[i].bottom);
            EXPECT_EQ(draw.clipX, 0);
            EXPECT_EQ(draw.clipW, static_cast<int>(baseWidth));
        }
    };
    static_assert(TonePass::bands == 2, "the bands below are halves");

    RenderFrame();
    EXPECT_EQ(fake.PartsInto(toneTarget).size(), 3u);
    EXPECT_EQ(levelReadings(), 1);
    EXPECT_TRUE(fake.toneDraws.empty());
    EXPECT_FALSE(ToneShown());

    // A fourth part, brighter, comes while the pass is under way.
    AppendPart(NEXT, 3.0f, 0.0f, 0, 0.0f, 1.0f, 3);
    fake.targetLevel = 8.0f;
    RenderFrame();
    EXPECT_EQ(fake.PartsInto(toneTarget).size(), 4u);
    expectBands(0, {{6.0f, 0, height / 2}});
    RenderFrame();
    expectBands(1, {{6.0f, height / 2, height}});
    EXPECT_EQ(levelReadings(), 1);
    EXPECT_FALSE(ToneShown()) << "the levels were read before the fourth part";

    // The next pass reads them again, and its bands show the picture as it stands.
    RenderFrame();
    EXPECT_EQ(levelReadings(), 2);
    RenderFrame();
    RenderFrame();
    expectBands(2, {{8.0f, 0, height / 2}, {8.0f, height / 2, height}});
    EXPECT_TRUE(ToneShown());
    RenderFrame();
    EXPECT_EQ(levelReadings(), 2);
    EXPECT_EQ(fake.toneDraws.size(), 4u);
    EXPECT_EQ(fake.PartsInto(toneTarget).size(), 4u);
}

TEST(TargetRasterTest, TheProcessorDrawsWhereTheRendererIsSoftwareOrWhereItIsForced)
{
    struct Case {
        const char* renderer;
        const char* forced;
        bool chosen;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, true},
        {"softpipe", nullptr, true},
        {"Mesa DRI swrast", nullptr, true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, false},
        {"", nullptr, false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "gl", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "cpu", true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "something else", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TargetRaster::Chosen(c.renderer, c.forced), c.chosen)
            << c.renderer << " / " << (c.forced ? c.forced : "");
}

// A composition shows at most a few pictures, but a user may have hundreds: the raster
// holds the texels of the pictures its parts show, and lets go of the others as the
// parts change, whether their pictures are named by NEXT's bits (below 63) or found
// in the parts drawn (past 62).
TEST(TargetRasterTest, HoldsOnlyThePicturesOfThePartsItDraws)
{
    FakeEngine fake;
    TargetRaster raster(32, 32, 1);
    // 70 plain white 4 x 4 pictures, hot spot at the corner, alpha-blended.
    const std::vector<gfxPicture> table(70, gfxPicture{0, 0, 0, 1, 1, 4, 4, 0, 0, BLEND_ALPHA});
    PALETTE_ENTRY palette[256] = {};
    palette[1] = {255, 128, 64};
    const auto bits = [](std::initializer_list<int> pictures) {
        uint64_t mask = 0;
        for (int p : pictures)
            mask |= PART_BUFFER::PictureBit(p);
        return mask;
    };
    const auto draw = [&](std::initializer_list<int> pictures) {
        std::vector<PART> parts;
        float x = 0;
        for (int p : pictures) {
            parts.push_back(PART{p, x, 0, 0, 1, 1});
            x += 4;
        }
        raster.Draw(parts.data(), static_cast<int32_t>(parts.size()), palette, 0, 0, 1, 1);
    };
    const auto lit = [&](int x) { return raster.Pixels()[static_cast<size_t>(x) * 4 + 3] == 255; };

    raster.UsePictures(fake, table.data(), 70, bits({1, 2}));
    EXPECT_EQ(raster.PicturesHeld(), 2);
    raster.UsePictures(fake, table.data(), 70, bits({2, 5}));
    EXPECT_EQ(raster.PicturesHeld(), 2) << "picture 1 let go";

    // Bit 63: the parts name pictures past 62, read as the parts show them.
    raster.UsePictures(fake, table.data(), 70, bits({2, 65}));
    EXPECT_EQ(raster.PicturesHeld(), 1) << "picture 5 let go, none past 62 read yet";
    draw({2, 65});
    EXPECT_EQ(raster.PicturesHeld(), 2);
    EXPECT_TRUE(lit(1) && lit(5)) << "both parts drawn";
    EXPECT_FALSE(lit(9));

    raster.Clear();
    raster.UsePictures(fake, table.data(), 70, bits({2, 66}));
    draw({2, 66});
    EXPECT_EQ(raster.PicturesHeld(), 3) << "picture 65, shown before this Clear, is kept until the next";
    EXPECT_TRUE(lit(5));
    raster.Clear();
    EXPECT_EQ(raster.PicturesHeld(), 2) << "picture 65 let go: no Draw between the Clears showed it";

    raster.UsePictures(fake, table.data(), 70, bits({2}));
    EXPECT_EQ(raster.PicturesHeld(), 1) << "no picture past 62 shown: all of them let go";
    // A picture let go is read again when shown again.
    raster.UsePictures(fake, table.data(), 70, bits({1, 2}));
    draw({1, 2});
    EXPECT_EQ(raster.PicturesHeld(), 2);
    EXPECT_TRUE(lit(1) && lit(5));

    // Pictures gone from the table draw nothing, as through the engine.
    raster.Clear();
    raster.UsePictures(fake, table.data(), 70, bits({2, 66}));
    draw({2, 66});
    EXPECT_TRUE(lit(5));
    raster.Clear();
    raster.UsePictures(fake, table.data(), 64, bits({2, 66}));
    draw({2, 66});
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(5)) << "picture 66 is past the table";
    EXPECT_EQ(raster.PicturesHeld(), 1);
}

TEST_F(RenderFrameTest, NextGenerationLineTellsPartsMemoryAndTimes)
{
    WorkRates rates;
    rates.RecordGrowth(1000000, 1.0);
    rates.RecordDrawing(20000, 1.0);
    // 2^15 parents, 2 transforms, after 2^14 parents, which are freed: 48 Ki parts more.
    const GenerationCost cost = GenerationCost::Predict(1 << 15, 2, 1 << 14, rates);
    EXPECT_EQ(NextGenerationLine(cost), "Next generation: 65536 parts, 1.1 MiB, grow 0.1 s, draw 3.3 s");
}

TEST_F(RenderFrameTest, ALitSubtreeIsDrawnOverTheOtherPartsDimmed)
{
    // Two transforms, three generations deep: 8 parts; 2.1 lights parts 4 and 5.
    FillNext(8);
    document.transformCount = 2;
    std::string error;
    const PartRange lit = LineageAddress::Parse("2.1", 2, 3, error)->Subtree(2, 3);
    ASSERT_EQ(lit, (PartRange{4, 6}));
    renderCursor = 0;
    engine->Gfx_BeginScene(renderTarget);
    DrawLineageParts(nullptr, 1.0f, lit);
    engine->Gfx_EndScene();
    const auto parts = fake.PartsInto(renderTarget);
    ASSERT_EQ(parts.size(), 8u);
    const std::vector<float> order = {0, 1, 2, 3, 6, 7, 4, 5};
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].part.x, order[i]) << "the lit parts last, over the rest";
        const uint32_t color = fake.partRuns[parts[i].run].palette[static_cast<size_t>(parts[i].part.color)];
        const auto own = static_cast<int>(parts[i].part.color);
        const uint32_t palette = 0xFF000000u | static_cast<uint32_t>(std::min(own, 255) << 16) |
                                 static_cast<uint32_t>(std::min(2 * own, 255) << 8) |
                                 static_cast<uint32_t>(std::min(3 * own, 255));
        EXPECT_EQ(color, i < 6 ? DimmedColor(palette) : palette) << "part " << order[i];
    }
    EXPECT_EQ(DimmedColor(0xFF326496u), 0xFF0A141Eu) << "a fifth of each channel, cut toward zero";
    EXPECT_EQ(renderCursor, 8);
}

TEST_F(RenderFrameTest, WithoutTheExplorerThePartsAreDrawnInOrderInTheirOwnColours)
{
    FillNext(8);
    ASSERT_FALSE(lineageExplorer.Showing());
    RenderFrame();
    const auto parts = fake.PartsInto(renderTarget);
    ASSERT_EQ(parts.size(), 8u);
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].part.x, static_cast<float>(i));
        EXPECT_EQ(fake.partRuns[parts[i].run].palette[static_cast<size_t>(parts[i].part.color)] >> 24, 0xFFu);
    }
}

TEST_F(RenderFrameTest, TheLitPartsShowInTheFirstFrameAndAgainOverTheRestAtTheEnd)
{
    FillNext(8);
    document.transformCount = 2;
    renderCursor = 0;
    TIX watch;
    watch.Reset();
    watch.Run(true);
    engine->Gfx_BeginScene(renderTarget);
    DrawLineageParts(&watch, 1.0f, PartRange{4, 6});
    engine->Gfx_EndScene();
    const auto parts = fake.PartsInto(renderTarget);
    std::vector<float> order;
    for (const auto& drawn : parts)
        order.push_back(drawn.part.x);
    EXPECT_EQ(order, (std::vector<float>{4, 5, 0, 1, 2, 3, 6, 7, 4, 5}));
    EXPECT_EQ(fake.partRuns[parts.front().run].palette[4], 0xFF04080Cu) << "the first lit parts in their own colour";
    EXPECT_EQ(fake.partRuns[parts[2].run].palette[4], DimmedColor(0xFF04080Cu));
    EXPECT_EQ(renderCursor, 8);
}

// The lit parts are drawn over the rest in a frame of their own when the dimmed ones took
// the frame before: that frame draws parts, so it shows them rather than keep the screen.
TEST_F(RenderFrameTest, TheLitPartsDrawnOverTheRestInAFrameOfTheirOwnAreShown)
{
    // Eight parts of two transforms, three generations; parts 3 to 7 cover the pixel
    // (18, 8), part 7 on top.
    FillNext(8);
    lineageExplorer.Click(18.5f, 8.5f, {{16, 16, 0, 0}, {8, 8, 0, 0}}, PartPicker::View{});
    lineageExplorer.Update(nullptr, 0);
    ASSERT_TRUE(lineageExplorer.Showing());
    ASSERT_EQ(lineageExplorer.Lit(), (PartRange{7, 8}));
    fake.keepsScreen = true;
    // Every reading of the clock passes 40 ms: each frame has its first run.
    fake.clockStep = 40000;
    RenderFrame();
    EXPECT_EQ(renderCursor, 8);
    const size_t drawn = PartsDrawn(), shown = fake.copies.size();
    EXPECT_EQ(drawn, 8u) << "the lit part first, then the dimmed ones";
    RenderFrame();
    ASSERT_EQ(PartsDrawn(), drawn + 1);
    const auto last = fake.PartsInto(renderTarget).back();
    EXPECT_EQ(last.part.x, 7.0f);
    EXPECT_EQ(fake.partRuns[last.run].palette[7], 0xFF070E15u) << "in its own colour";
    EXPECT_TRUE(fake.keepRequests.empty());
    EXPECT_GT(fake.copies.size(), shown) << "the frame shows the part drawn";
    RenderFrame();
    EXPECT_EQ(PartsDrawn(), drawn + 1);
    EXPECT_EQ(fake.keepRequests.size(), 1u) << "then nothing changes";
}

// A frame of a drawing that ran out of time before it drew anything still draws a run,
// as DrawParts draws a part: the drawing gets on in every frame and ends.
TEST_F(RenderFrameTest, EveryFrameOfALitDrawingDrawsSomethingUntilItEnds)
{
    FillNext(3 * partsPerWatchReading);
    fake.clockStep = 40000;
    TIX watch;
    int frames = 0;
    for (; frames < 20 && (renderCursor < 3 * partsPerWatchReading || frames == 0); ++frames) {
        watch.Reset();
        watch.Run(true);
        engine->Gfx_BeginScene(renderTarget);
        EXPECT_GT(DrawLineageParts(&watch, 1.0f, PartRange{4, 6}), 0) << "frame " << frames;
        engine->Gfx_EndScene();
    }
    EXPECT_EQ(renderCursor, 3 * partsPerWatchReading);
    EXPECT_LT(frames, 20);
}

// The search for the part under the pointer runs a slice a frame: while it is under way
// the frames go on, though nothing else changes.
TEST_F(RenderFrameTest, FramesGoOnWhileTheSearchForAPartIsUnderWay)
{
    fake.keepsScreen = true;
    FillNext(8);
    RenderFrame();
    RenderFrame();
    ASSERT_EQ(fake.keepRequests.size(), 1u) << "the picture drawn, nothing changes";
    lineageExplorer.Click(18.5f, 8.5f, {{16, 16, 0, 0}}, PartPicker::View{});
    ASSERT_TRUE(lineageExplorer.Searching());
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();
    EXPECT_EQ(fake.keepRequests.size(), 1u);
    lineageExplorer.End();
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(fake.keepRequests.size(), 2u) << "the search ended, the screen is kept again";
}

// The lit subtree over the rest dimmed is drawn where the parts are drawn: on a software
// GL into the raster, in tone mode into the float target.
TEST_F(RenderFrameTest, ALitSubtreeIsDrawnOnTheProcessorAndInToneModeToo)
{
    fake.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    ChoosePartDrawing(nullptr);
    ASSERT_NE(targetRaster, nullptr);
    // Parts 0 to 3 of two generations of two transforms, 16 x 16 each at x = 100 + i,
    // y = 200: pixel (101, 200) shows part 1, pixel (118, 200) part 3 alone.
    registry->originX = 100;
    registry->originY = 200;
    FillNext(4);
    for (int i = 0; i < 4; ++i)
        document.palette[i] = {200, 100, 50};
    const PartPicker::View view{1.0f, 100.0f, 200.0f, 1.0f};
    lineageExplorer.Click(118.5f, 200.5f, {{16, 16, 0, 0}, {8, 8, 0, 0}}, view);
    lineageExplorer.Update(nullptr, 0);
    ASSERT_TRUE(lineageExplorer.Showing());
    ASSERT_EQ(lineageExplorer.Lit(), (PartRange{3, 4}));
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();
    EXPECT_EQ(PartsDrawn(), 0u) << "none through GL";
    const auto pixel = [&](int x, int y) { return targetRaster->Pixels().data() + (y * 960 + x) * 4; };
    EXPECT_EQ(pixel(101, 200)[0], 40) << "a fifth of part 1's red";
    EXPECT_EQ(pixel(101, 200)[1], 20);
    EXPECT_EQ(pixel(118, 200)[0], 200) << "part 3 in its own colour";
    EXPECT_EQ(pixel(118, 200)[1], 100);

    toneMode.on = true;
    renderCursor = 0;
    RenderFrame();
    ASSERT_NE(toneTarget, 0u);
    const auto parts = fake.PartsInto(toneTarget);
    ASSERT_FALSE(parts.empty());
    for (const auto& drawn : parts) {
        const uint32_t color = fake.partRuns[drawn.run].palette[static_cast<size_t>(drawn.part.color)];
        EXPECT_EQ(color, drawn.part.x == 3.0f ? 0xFFC86432u : DimmedColor(0xFFC86432u)) << "part " << drawn.part.x;
    }
    EXPECT_EQ(parts.back().part.x, 3.0f) << "the lit part over the rest";
}

TEST_F(RenderFrameTest, AGridShownIsDrawnOverThePictureAndItsImagesWakeTheScreen)
{
    FillNext(3);
    frameTime = 10;
    RenderFrame();
    ImageGrid grid;
    const uint64_t ticket = grid.Begin(2);
    shownGrid = &grid;
    fake.keepsScreen = true;
    fake.keepRequests.clear();
    fake.quads.clear();
    RenderFrame();
    EXPECT_TRUE(fake.keepRequests.empty()) << "the grid's first frame is drawn";
    // Two placeholders, each a quad without a texture inside the grid's panel.
    const size_t drawn = fake.QuadsInto(0).size();
    EXPECT_GE(drawn, 3u);

    RenderFrame();
    ASSERT_EQ(fake.keepRequests.size(), 1u) << "nothing changed";
    EXPECT_LE(fake.keepRequests[0], gridPollSeconds) << "a grid that waits looks for its images soon";

    // An image arrives from another thread: the next frame takes it and draws it.
    grid.Deliver(ticket, 0, GridImage::Shrunk(std::vector<uint8_t>(16, 200).data(), 2, 2, 2), "first");
    fake.quads.clear();
    RenderFrame();
    EXPECT_EQ(fake.keepRequests.size(), 1u) << "the image is drawn, not kept out";
    ASSERT_NE(grid.Texture(0), 0u);
    size_t withTexture = 0;
    for (const auto& q : fake.QuadsInto(0))
        withTexture += q.quad.tex == grid.Texture(0);
    EXPECT_EQ(withTexture, 1u);

    // Once every cell has arrived nothing is due for the grid.
    grid.Deliver(ticket, 1, GridImage{}, "none");
    RenderFrame();
    fake.keepRequests.clear();
    frameTime = 1000;
    RenderFrame();
    RenderFrame();
    ASSERT_FALSE(fake.keepRequests.empty());
    EXPECT_EQ(fake.keepRequests.back(), 0.0f) << "nothing due";

    // Without the grid the screen is drawn again, without it.
    shownGrid = nullptr;
    fake.quads.clear();
    const size_t kept = fake.keepRequests.size();
    RenderFrame();
    EXPECT_EQ(fake.keepRequests.size(), kept) << "the grid gone changes the screen";
    for (const auto& q : fake.QuadsInto(0))
        EXPECT_NE(q.quad.tex, grid.Texture(0));
    grid.FreeTextures(fake);
}
