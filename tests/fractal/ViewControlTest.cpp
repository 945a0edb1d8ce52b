/*
 * Tests ControlView and AutoFit, the per-frame view handling. ControlView reads the fake input
 * (wheel, Ctrl, mouse buttons, pointer position) to zoom, scale parts or pan with the right
 * button, and it writes the screen origin into the registry. AutoFit then nudges zoom and pan so
 * the parts in the NEXT buffer fill the screen, measured against that origin, so each frame here
 * calls ControlView before AutoFit. A view change restarts drawing by setting renderCursor to 0,
 * which the tests detect by presetting it. Zoom, pan and part scale stay within fixed bounds under
 * any sequence of controls.
 */
#include "tests/kit/FractalFixture.h"

#include <cmath>
#include <functional>
#include <vector>

#include "fractal/ViewControl.h"
#include "registry/KIVO.h"

namespace {

class ViewControl : public FractalTest {
protected:
    // Every test starts at zoom 0.5, part scale 1 and auto mode on.
    void SetUp() override
    {
        FractalTest::SetUp();
        document.zoom = 0.5;
        document.partScale = 1.0;
        document.autoMode = 1;
    }

    // NEXT holding parts at the given positions, scale 1.
    void PlaceParts(const std::vector<std::pair<float, float>>& points)
    {
        ASSERT_TRUE(AllocateBuffer(NEXT, static_cast<int32_t>(points.size())));
        for (const auto& [x, y] : points)
            AppendPart(NEXT, x, y, 0, 0, 1.0f, 0);
    }
};

} // namespace

TEST_F(ViewControl, WheelZoomsOrScalesPartsUnlessSuspended)
{
    struct Case {
        const char* name;
        int wheel;
        bool ctrl, leftButton, mouseOver;
        double zoomFactor, partFactor;
        int32_t autoMode;
        bool redraw;
    };
    // A wheel step zooms by 1.1 and turns auto mode off. With Ctrl it scales parts by 1.02 per
    // frame whatever the wheel's size, and auto mode stays on.
    const Case cases[] = {
        {"up", 1, false, false, true, 1.1, 1.0, 0, true},
        {"down", -1, false, false, true, 1.0 / 1.1, 1.0, 0, true},
        {"ctrl up", 3, true, false, true, 1.0, 1.02, 1, true},
        {"ctrl down", -2, true, false, true, 1.0, 1.0 / 1.02, 1, true},
        {"still", 0, false, false, true, 1.0, 1.0, 1, false},
        {"left button held", 1, false, true, true, 1.0, 1.0, 1, false},
        {"pointer outside", -1, false, false, false, 1.0, 1.0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.zoom = 0.5;
        document.partScale = 1.0;
        document.autoMode = 1;
        // A nonzero cursor lets a redraw show up as a reset to 0.
        renderCursor = 9;
        fake.wheel = c.wheel;
        fake.mouseOver = c.mouseOver;
        fake.keys.clear();
        if (c.ctrl)
            fake.keys.insert(KEY_CTRL);
        if (c.leftButton)
            fake.keys.insert(KEY_LBUTTON);
        ControlView(100, 100);
        EXPECT_DOUBLE_EQ(document.zoom, 0.5 * c.zoomFactor);
        EXPECT_DOUBLE_EQ(document.partScale, c.partFactor);
        EXPECT_EQ(document.autoMode, c.autoMode);
        EXPECT_EQ(renderCursor, c.redraw ? 0 : 9);
    }
}

TEST_F(ViewControl, WheelStopsAtTheLeastAndGreatestZoomAndComesBack)
{
    windowScale = 0.625;
    fake.wheel = -1;
    // 200 steps down by 1.1 would fall far below the least zoom, so the zoom must clamp at 0.0001
    // times the window scale.
    for (int i = 0; i < 200; ++i)
        ControlView(0, 0);
    EXPECT_DOUBLE_EQ(document.zoom, 0.0001 * 0.625);
    fake.wheel = 1;
    for (int i = 0; i < 300; ++i)
        ControlView(0, 0);
    // 300 steps up from the least zoom pass 1e6.
    EXPECT_GT(document.zoom, 1e6);
    // Far past where the zoom would overflow the floats the drawing uses.
    for (int i = 0; i < 5000; ++i)
        ControlView(0, 0);
    // 5000 more steps clamp the zoom at greatestZoom and leave the origin finite.
    EXPECT_EQ(document.zoom, greatestZoom);
    EXPECT_TRUE(std::isfinite(registry->originX));
    fake.wheel = -1;
    ControlView(0, 0);
    // From the clamp a down step divides by 1.1 again, so the zoom does not stick at the bound.
    EXPECT_DOUBLE_EQ(document.zoom, greatestZoom / 1.1);
}

TEST_F(ViewControl, CtrlWheelKeepsThePartSizeWithinItsBoundsEitherWay)
{
    fake.keys = {KEY_CTRL};
    for (int wheel : {1, -1}) {
        SCOPED_TRACE(wheel);
        fake.wheel = wheel;
        // 5000 steps drive the part scale to its bound in either direction.
        for (int i = 0; i < 5000; ++i)
            ControlView(0, 0);
        EXPECT_EQ(document.partScale, wheel > 0 ? greatestPartScale : leastPartScale);
        EXPECT_TRUE(std::isfinite(static_cast<float>(document.partScale)));
        EXPECT_GT(static_cast<float>(document.partScale), 0.0f);
    }
}

TEST_F(ViewControl, BelowWindowScaleOneTheViewWorksInTheTargetsOwnUnits)
{
    // A 720 x 720 window shows the 960 x 960 target: mouse positions arrive in its units.
    windowScale = 0.75;
    document.zoom = 0.5;
    ControlView(100, 100);
    // 480 is half of the 960-unit target, so with no pan the origin is that half divided by the
    // zoom.
    EXPECT_FLOAT_EQ(registry->originX, 480.0f / 0.5f) << "the pan centre sits at the target's centre";

    // The wheel zooms about the target's centre: its point stays where it was.
    float centreBefore = (480.0f / 0.5f - registry->originX) * 0.5f;
    // centreBefore is the target centre's screen offset from the origin before zooming.
    fake.wheel = 1;
    ControlView(100, 100);
    fake.wheel = 0;
    // One step up makes the zoom 0.55, and the centre keeps its screen position.
    EXPECT_NEAR((480.0f / 0.55f - registry->originX) * 0.55f, centreBefore, 1e-3);

    // A drag of 40 units moves the picture 40 target pixels, as far as the shown target moved.
    double panBefore = document.panX;
    // Pressed at 100 and moved to 140 with the button held; the next frame releases it without
    // moving.
    fake.keys = {KEY_RBUTTON};
    ControlView(140, 100);
    fake.keys.clear();
    ControlView(140, 100);
    // The pan changes by the mouse delta divided by the zoom, so the pan change times the zoom is
    // the 40 units moved.
    EXPECT_NEAR((document.panX - panBefore) * document.zoom, 40.0, 1e-9);
}

TEST_F(ViewControl, OriginPutsThePanCentreAtTheMiddleOfTheScreen)
{
    document.panX = 30;
    document.panY = -20;
    ControlView(0, 0);
    // The origin is 480 / 0.5 = 960 plus the pan on each axis.
    EXPECT_FLOAT_EQ(registry->originX, 960.0f + 30.0f);
    EXPECT_FLOAT_EQ(registry->originY, 960.0f - 20.0f);
    // A wheel step in the same frame shows in the origin at once.
    fake.wheel = 1;
    ControlView(0, 0);
    // The zoom is already 0.5 * 1.1 = 0.55 when the origin is written.
    EXPECT_FLOAT_EQ(registry->originX, static_cast<float>(480.0 / 0.55 + 30.0));
}

TEST_F(ViewControl, RightDragPansAndRedrawsOnceOnRelease)
{
    // The first frame records the mouse position with no button held, so it does not pan.
    ControlView(100, 200);
    renderCursor = 5;
    fake.keys = {KEY_RBUTTON};
    ControlView(105, 200);
    ControlView(110, 200);
    EXPECT_EQ(dragging, 1);
    // Two moves of 5 units at zoom 0.5 add 10 / 0.5 = 20 to panX.
    EXPECT_DOUBLE_EQ(document.panX, 20.0);
    EXPECT_DOUBLE_EQ(document.panY, 0.0);
    EXPECT_EQ(lastMouseX, 110);
    // Dragging turns auto mode off.
    EXPECT_EQ(document.autoMode, 0);
    EXPECT_EQ(renderCursor, 5) << "no redraw while dragging";

    fake.keys.clear();
    ControlView(110, 200);
    EXPECT_EQ(dragging, 0);
    EXPECT_EQ(renderCursor, 0);
    renderCursor = 5;
    ControlView(110, 200);
    EXPECT_EQ(renderCursor, 5) << "only the release redraws";
}

TEST_F(ViewControl, DragWorksWithTheLeftButtonHeldOrThePointerOutside)
{
    // Neither a held left button nor a pointer outside the window blocks a drag, although both
    // block the wheel.
    fake.mouseOver = false;
    fake.keys = {KEY_RBUTTON, KEY_LBUTTON};
    document.zoom = 2.0;
    ControlView(10.5f, 20.0f);
    // From (0, 0) to (10.5, 20): the exact position against the truncated last one.
    EXPECT_DOUBLE_EQ(document.panX, 10.5 / 2.0);
    EXPECT_DOUBLE_EQ(document.panY, 10.0);
    EXPECT_EQ(lastMouseX, 10);
    // A fraction still differs from the truncated position and moves again.
    ControlView(10.5f, 20.0f);
    EXPECT_DOUBLE_EQ(document.panX, 10.5 / 2.0 + 0.25);
    EXPECT_DOUBLE_EQ(document.panY, 10.0);
}

TEST_F(ViewControl, AutoFitShrinksGrowsOrKeepsTheZoom)
{
    struct Case {
        float halfWidth;
        double zoom;
        double expected;
    };
    const Case cases[] = {
        {960, 1.0, 1.0 / 1.01}, // 1920 wide: shrink
        {100, 1.0, 1.01},       // 200 wide: grow
        {450, 1.0, 1.0},        // 900 wide: between 860 and 960, stays
        {430, 1.0, 1.0},        // exactly 860 is not below
        {480, 1.0, 1.0},        // exactly 960 is not above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfWidth);
        PlaceParts({{-c.halfWidth, 0}, {c.halfWidth, 0}});
        document.zoom = c.zoom;
        document.panX = document.panY = 0;
        // Refreshes the origin that AutoFit measures the parts against.
        ControlView(0, 0);
        renderCursor = 9;
        AutoFit();
        EXPECT_DOUBLE_EQ(document.zoom, c.expected);
        // Only a changed zoom restarts the drawing.
        EXPECT_EQ(renderCursor, c.expected != c.zoom ? 0 : 9);
    }
}

TEST_F(ViewControl, AutoFitJudgesTheHeightAgainstTheScreensHeight)
{
    // A screen wider than high, so that a height judged against the width shows.
    baseWidth = 960;
    baseHeight = 600;
    struct Case {
        float halfHeight;
        double expected;
    };
    // Growing needs both extents below their lower thresholds, while shrinking needs only one
    // above its upper threshold.
    const Case cases[] = {
        {350, 1.0 / 1.01}, // 700 high: above 600, shrink although below 960
        {301, 1.0 / 1.01}, // 602 high: just above
        {300, 1.0},        // exactly 600 is not above
        {275, 1.0},        // 550 high: between 500 and 600, stays although 200 wide would grow
        {250, 1.0},        // exactly 500 is not below
        {100, 1.01},       // 200 high and 200 wide: grow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfHeight);
        PlaceParts({{-100, -c.halfHeight}, {100, c.halfHeight}});
        document.zoom = 1.0;
        document.panX = document.panY = 0;
        ControlView(0, 0);
        AutoFit();
        EXPECT_DOUBLE_EQ(document.zoom, c.expected);
        EXPECT_DOUBLE_EQ(document.panY, 0.0) << "centred on the screen's own middle";
    }
    // Off the middle of a 600-high screen by more than 10 units: moved toward it.
    PlaceParts({{-100, 20}, {100, 60}});
    document.zoom = 1.0;
    document.panX = document.panY = 0;
    ControlView(0, 0);
    AutoFit();
    // The parts' centre is at y 40, more than 10 from the middle, so panY steps by -3.
    EXPECT_DOUBLE_EQ(document.panY, -3.0);
}

TEST_F(ViewControl, AutoFitShrinksAboutOnePercentPerFrameUntilItFits)
{
    PlaceParts({{-960, -10}, {960, 10}});
    document.zoom = 1.0;
    int frames = 0;
    // Runs until AutoFit stops changing the zoom, or for at most 200 frames.
    while (frames < 200) {
        double before = document.zoom;
        ControlView(0, 0);
        AutoFit();
        if (document.zoom == before)
            break;
        ++frames;
    }
    // 1.01^-70 is about 0.498: 70 frames bring 1920 units under 960 pixels.
    EXPECT_EQ(frames, 70);
    // The final width fits within the 960-pixel screen.
    EXPECT_LE(1920 * document.zoom, 960.0);
}

TEST_F(ViewControl, AutoFitMovesTheCentreByThreeUnitsUntilWithinTenOfTheMiddle)
{
    struct Case {
        double panX, panY;
        double stepX, stepY;
    };
    // The pan moves 3 units at a time toward centring the parts. An offset of 8 on each axis is
    // within 10 and stays put.
    const Case cases[] = {{-100, 0, 3, 0}, {100, 0, -3, 0}, {0, -100, 0, 3}, {0, 100, 0, -3}, {8, -8, 0, 0}};
    for (const Case& c : cases) {
        // A square 900 units wide, between the 860 and 960 width thresholds.
        PlaceParts({{-450, -450}, {450, 450}});
        document.zoom = 1.0;
        document.panX = c.panX;
        document.panY = c.panY;
        ControlView(0, 0);
        AutoFit();
        EXPECT_DOUBLE_EQ(document.panX, c.panX + c.stepX);
        EXPECT_DOUBLE_EQ(document.panY, c.panY + c.stepY);
    }
    // Repeated frames settle within the tolerance.
    document.panX = 200;
    // Starting 200 units off, steps of 3 bring the pan within 10 in about 64 frames.
    for (int i = 0; i < 100; ++i) {
        ControlView(0, 0);
        AutoFit();
    }
    EXPECT_LE(std::abs(document.panX), 10.0);
}

TEST_F(ViewControl, AutoFitWaitsForTwoPartsAutoModeAndTheLeftButtonUp)
{
    struct Case {
        const char* name;
        int parts;
        int32_t autoMode;
        bool leftButton;
    };
    // Each case blocks the fit one way: fewer than two parts, auto mode off, or the left button
    // held.
    const Case cases[] = {{"one part", 1, 1, false}, {"auto off", 2, 0, false}, {"left button", 2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parts == 1)
            PlaceParts({{-960, -960}});
        else
            PlaceParts({{-960, -960}, {960, 960}});
        document.zoom = 1.0;
        document.panX = 100;
        document.autoMode = c.autoMode;
        fake.keys.clear();
        if (c.leftButton)
            fake.keys.insert(KEY_LBUTTON);
        ControlView(0, 0);
        AutoFit();
        EXPECT_EQ(document.zoom, 1.0);
        EXPECT_EQ(document.panX, 100);
    }
}

TEST_F(ViewControl, NoControlTakesTheViewPastTheBoundsACodeHolds)
{
    struct Case {
        const char* what;
        std::function<void()> steps;
    };
    // Presses the right button at `from` and lets it go at `to`, `times` times over.
    auto drags = [&](float from, float to, int times) {
        for (int i = 0; i < times; ++i) {
            fake.keys.clear();
            ControlView(from, from);
            fake.keys = {KEY_RBUTTON};
            ControlView(to, to);
        }
        fake.keys.clear();
    };
    const Case cases[] = {
        {"the wheel turned down without end at the least window scale",
         [&] {
             windowScale = leastWindowScale;
             fake.wheel = -1;
             for (int i = 0; i < 500; ++i)
                 ControlView(0, 0);
         }},
        {"the wheel turned up without end",
         [&] {
             fake.wheel = 1;
             for (int i = 0; i < 5000; ++i)
                 ControlView(0, 0);
         }},
        {"Ctrl and the wheel up and down without end",
         [&] {
             fake.keys = {KEY_CTRL};
             fake.wheel = 1;
             for (int i = 0; i < 5000; ++i)
                 ControlView(0, 0);
             EXPECT_EQ(document.partScale, greatestPartScale);
             fake.wheel = -1;
             for (int i = 0; i < 5000; ++i)
                 ControlView(0, 0);
             EXPECT_EQ(document.partScale, leastPartScale);
         }},
        {"dragged right at the least zoom, again and again",
         [&] {
             // At the least zoom each 900-unit drag moves the pan by 900 / leastCodeZoom, so 2000
             // drags must hit the pan clamp.
             document.zoom = leastCodeZoom;
             drags(0, 900, 2000);
             EXPECT_EQ(document.panX, greatestPan);
         }},
        {"dragged up and left at the least zoom, again and again",
         [&] {
             document.zoom = leastCodeZoom;
             drags(900, 0, 2000);
             EXPECT_EQ(document.panY, -greatestPan);
         }},
        {"fitted to parts that all lie on one point",
         [&] {
             // Parts on one point have zero extent, so AutoFit keeps growing the zoom until
             // greatestZoom.
             PlaceParts({{0, 0}, {0, 0}});
             for (int i = 0; i < 5000; ++i) {
                 ControlView(0, 0);
                 AutoFit();
             }
             EXPECT_EQ(document.zoom, greatestZoom);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same view, so its bounds check depends only on its own steps.
        document.zoom = 0.5;
        document.panX = document.panY = 0;
        document.partScale = 1.0;
        document.autoMode = 1;
        windowScale = 1.0;
        fake.keys.clear();
        fake.wheel = 0;
        c.steps();
        // Whatever the steps, zoom, pan and part scale must end within their bounds.
        EXPECT_GE(document.zoom, leastCodeZoom);
        EXPECT_LE(document.zoom, greatestZoom);
        EXPECT_LE(std::fabs(document.panX), greatestPan);
        EXPECT_LE(std::fabs(document.panY), greatestPan);
        EXPECT_GE(document.partScale, leastPartScale);
        EXPECT_LE(document.partScale, greatestPartScale);
    }
}

TEST_F(ViewControl, AutoFitStartsTheDrawingAgainOnlyWhenTheViewMoves)
{
    struct Case {
        const char* what;
        double zoom, panX;
        std::vector<std::pair<float, float>> parts;
    };
    const Case cases[] = {
        // Each picture fits the screen in size (900 units at zoom 0.5) or is a point.
        // A step of 3 units is lost in the rounding of so large a pan.
        {"a pan too large for a step to change it", 0.5, 1e300, {{0, 0}, {1800, 0}}},
        {"the greatest pan, the picture beyond it", 0.5, greatestPan, {{-2e8f, 0}, {-2e8f + 1792, 0}}},
        {"the greatest zoom, the picture a point in the middle", greatestZoom, 0, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.zoom = c.zoom;
        document.panX = c.panX;
        document.panY = 0;
        PlaceParts(c.parts);
        ControlView(0, 0);
        // Vertically the parts lie where the view wants them.
        registry->originY = static_cast<float>(480 / c.zoom - (c.parts[0].second + c.parts[1].second) * 0.5);
        // A changed view would reset this cursor to 0; it must stay 7 because neither the huge nor
        // the clamped pan, nor the greatest zoom, can move.
        renderCursor = 7;
        AutoFit();
        EXPECT_EQ(renderCursor, 7);
        EXPECT_EQ(document.zoom, c.zoom);
        EXPECT_EQ(document.panX, c.panX);
    }
}
