/*
 * Checks what one call to UpdateFrame does. It advances the frame-unit time base, takes at most
 * one key command once the key delay has passed, begins and grows generations, and applies view
 * control and auto-fit. Each test sets the shared fixture state directly before the frame it
 * checks: frameTime, nextKeyTime, the document's fields and the fake input. It then reads the same
 * state back. For this reason every case in a loop first resets what the case before it changed,
 * and sound cues and window requests are cleared before they are counted.
 */
#include "tests/kit/FractalFixture.h"

#include <algorithm>

#include "fractal/ToneMode.h"
#include "fractal/WindowRequest.h"

namespace {

// Starts each test from a freshly generated scene with three pictures. Sounds in a test then come
// only from its own frames.
class FrameHandler : public FractalTest {
protected:
    void SetUp() override
    {
        FractalTest::SetUp();
        AddPictures(3);
        ResetScene();
        document.Generate(GEN_ALL, {4, 7, 1});
        // Clearing after Generate keeps any sounds cued during setup out of the counts below.
        soundCues.clear();
    }

    // Growth that waits for Tab, so that no generation pushes the key delay.
    void HoldGrowth() { document.autoLimit = 1; }

    // Counts the cues of one effect among all cues since the last clear.
    size_t SoundsOf(HEFFECT effect) const
    {
        return static_cast<size_t>(
            std::count_if(soundCues.begin(), soundCues.end(), [&](const SoundCue& s) { return s.effect == effect; }));
    }

    // A composition may cue any effect in effectCompositions, so the sum over all of them tells
    // whether N composed in a frame.
    size_t CompositionSounds() const
    {
        size_t n = 0;
        for (HEFFECT e : effectCompositions)
            n += SoundsOf(e);
        return n;
    }
};

} // namespace

TEST_F(FrameHandler, AFrameAdvancesTheTimeBaseByItsDeltaInFrameUnits)
{
    HoldGrowth();
    fake.delta = 0.1f;
    EXPECT_FALSE(UpdateFrame());
    // The expectations imply 50 frame units a second. 0.1 s gives 5 units, then 0.02 s adds 1, for
    // 6.
    EXPECT_NEAR(frameTime, 5.0, 1e-6);
    fake.delta = 0.02f;
    EXPECT_FALSE(UpdateFrame());
    EXPECT_NEAR(frameTime, 6.0, 1e-6);
}

TEST_F(FrameHandler, NoCommandOnTheFirstFrame)
{
    HoldGrowth();
    document.autoMode = 0;
    fake.keys = {KEY_A};
    // On the first frame frameTime and nextKeyTime are both 0, and a command needs nextKeyTime
    // below frameTime, so A waits. By the second frame time has advanced to 1, so A acts and the
    // delay counts from that 1.
    UpdateFrame();
    EXPECT_EQ(document.autoMode, 0) << "0 < 0 is false";
    UpdateFrame();
    EXPECT_EQ(document.autoMode, 1);
    EXPECT_NEAR(nextKeyTime, 1.0 + keyDelay, 1e-6);
}

TEST_F(FrameHandler, AtMostOneCommandPerFrameInTheFixedOrder)
{
    // Listed in the priority the cases prove: X beats N, N beats A and B, A beats Space and B, and
    // Space beats B.
    enum Acted { X, N, A, SPACE, B };
    struct Case {
        std::set<int> keys;
        Acted acted;
    };
    const Case cases[] = {
        {{KEY_N, KEY_A}, N}, {{KEY_A, KEY_SPACE}, A}, {{KEY_SPACE, KEY_B}, SPACE},
        {{KEY_N, KEY_B}, N}, {{KEY_X, KEY_N}, X},     {{KEY_A, KEY_B}, A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acted);
        HoldGrowth();
        // Every case starts from the same state, because the previous case's command changed the
        // time, the mode or the shift.
        frameTime = 10;
        nextKeyTime = 0;
        document.autoMode = 0;
        document.paletteShift = 0;
        soundCues.clear();
        fake.keys = c.keys;
        bool ended = UpdateFrame();
        EXPECT_EQ(ended, c.acted == X);
        EXPECT_EQ(CompositionSounds(), c.acted == N ? 1u : 0u);
        EXPECT_EQ(SoundsOf(effectColors), c.acted == B ? 1u : 0u);
        EXPECT_EQ(document.paletteShift, c.acted == SPACE ? 1 : 0);
        EXPECT_EQ(document.autoMode, (c.acted == A || c.acted == N) ? 1 : 0);
        // X returns before the time base or the delay changes. N starts a new composition, which
        // restarts the time base, so its delay is checked only against keyDelay.
        if (c.acted == X)
            EXPECT_EQ(frameTime, 10) << "X stops before the time base advances";
        else if (c.acted == N)
            EXPECT_GE(nextKeyTime, keyDelay);
        else
            EXPECT_EQ(nextKeyTime, 10 + keyDelay);
    }
}

TEST_F(FrameHandler, HeldKeyActsAgainOnlyAfterTheKeyDelay)
{
    HoldGrowth();
    frameTime = 1;
    fake.keys = {KEY_SPACE};
    std::vector<int> actedFrames;
    // Space acts at frame 0, since nextKeyTime 0 is below frameTime 1, and sets nextKeyTime to
    // 18.5. Frame k runs at time 1 + k, so frame 17 (time 18) still waits and frame 18 (time 19)
    // acts. The same happens again at frame 36.
    for (int frame = 0; frame < 40; ++frame) {
        int32_t before = document.paletteShift;
        UpdateFrame();
        if (document.paletteShift != before)
            actedFrames.push_back(frame);
    }
    // 17.5 frame units: the 18th frame after a command acts again.
    EXPECT_EQ(actedFrames, (std::vector<int>{0, 18, 36}));
}

TEST_F(FrameHandler, XWithinTheKeyDelayDoesNothingAndEndsTheLoopOnceItHasPassed)
{
    HoldGrowth();
    frameTime = 5;
    nextKeyTime = 5 + keyDelay;
    fake.keys = {KEY_X};
    int frames = 0;
    // Frames at times 5 through 22 stay under the delay of 22.5 and return false, 18 of them. The
    // frame at time 23 takes X and ends the loop.
    while (!UpdateFrame())
        ++frames;
    EXPECT_EQ(frames, 18);
    EXPECT_GT(frameTime, nextKeyTime);
}

TEST_F(FrameHandler, SpaceRedrawsAndStepsThePaletteShiftBothWays)
{
    struct Case {
        int32_t shift;
        bool ctrl;
        int32_t expected;
    };
    // The shift wraps within 0..255. Space steps up from 255 to 0, and Ctrl+Space steps down from
    // 0 to 255.
    const Case cases[] = {{0, false, 1}, {255, false, 0}, {0, true, 255}, {10, true, 9}};
    for (const Case& c : cases) {
        HoldGrowth();
        frameTime = 10;
        nextKeyTime = 0;
        // A nonzero cursor shows whether the frame restarted the drawing.
        renderCursor = 7;
        document.paletteShift = c.shift;
        fake.keys = {KEY_SPACE};
        if (c.ctrl)
            fake.keys.insert(KEY_CTRL);
        PALETTE_ENTRY first = document.palette[0];
        UpdateFrame();
        EXPECT_EQ(document.paletteShift, c.expected);
        EXPECT_EQ(renderCursor, 0);
        EXPECT_EQ(document.palette[0].r, first.r) << "colours are left alone";
    }
}

TEST_F(FrameHandler, HeldNComesBackAKeyDelayAfterTheLastAutomaticGeneration)
{
    fake.keys = {KEY_N};
    std::vector<double> nTimes;
    double lastBegin = -1;
    double lastBeginBeforeN = -1;
    // Stops after three compositions or 120 frames, whichever comes first.
    for (int frame = 0; frame < 120 && nTimes.size() < 3; ++frame) {
        double now = frameTime;
        size_t compositions = CompositionSounds();
        int32_t begun = document.generationsBegun;
        UpdateFrame();
        if (CompositionSounds() != compositions) {
            nTimes.push_back(now);
            lastBeginBeforeN = lastBegin;
            lastBegin = -1;
            // The composition's first generation begins in the same frame, at time 0.
            EXPECT_EQ(document.generationsBegun, 1);
            // The composition restarts the time base, so the begin time kept for the next N is 0
            // in the new base.
            lastBegin = 0;
        } else if (document.generationsBegun != begun) {
            lastBegin = now;
        }
        // Each N after the first must come more than keyDelay after the generation begun before
        // it. It must also come within one frame unit of that, since each frame here advances time
        // by one unit.
        if (nTimes.size() >= 2 && lastBeginBeforeN >= 0) {
            double since = nTimes.back() - lastBeginBeforeN;
            EXPECT_GT(since, keyDelay);
            EXPECT_LE(since, keyDelay + 1.0);
            lastBeginBeforeN = -1;
        }
    }
    EXPECT_GE(nTimes.size(), 2u);
}

TEST_F(FrameHandler, NewColoursWhileAGenerationIsUnderWayLetItRunOutThenRestart)
{
    // Begin a generation of more parents than the step grows between two clock
    // readings, and grow only part of it.
    UpdateFrame();
    // Grows until the next generation holds more parents than one clock-limited step can grow, so
    // that the step below stops partway.
    while (PartCapacity(NEXT) <= stepClockParents)
        UpdateFrame();
    HoldGrowth();
    // A large jump between clock readings makes the step stop after part of its parents. The large
    // autoLimit lets this one generation begin despite HoldGrowth.
    fake.clockStep = 30000;
    frameTime = 100;
    nextKeyTime = 0;
    document.autoLimit = 1000000;
    UpdateFrame();
    ASSERT_LT(document.generationsDone, document.generationsBegun);
    int32_t begun = document.generationsBegun;
    int32_t count = document.transformCount;
    renderCursor = 3;
    PALETTE_ENTRY oldColour = document.palette[0];
    // With the clock no longer jumping, the step in the B frame can run to its end.
    fake.clockStep = 0;

    nextKeyTime = 0;
    fake.keys = {KEY_B};
    UpdateFrame();
    EXPECT_EQ(document.autoMode, 0);
    EXPECT_EQ(SoundsOf(effectColors), 1u);
    EXPECT_EQ(soundCues.back().volume, 70);
    EXPECT_EQ(CompositionSounds(), 0u);
    EXPECT_TRUE(document.palette[0].r != oldColour.r || document.palette[0].g != oldColour.g ||
                document.palette[0].b != oldColour.b);
    // The step under way ran out against a full NEXT holding the first generation.
    EXPECT_EQ(document.generationsBegun, begun);
    EXPECT_EQ(document.generationsDone, begun);
    EXPECT_EQ(PartCapacity(NEXT), count);
    EXPECT_EQ(SelectBuffer(NEXT)->count, count);
    EXPECT_EQ(renderCursor, 3);
    // New colours restart the time base, so the delay counts from 0 rather than from 100.
    EXPECT_NEAR(nextKeyTime, keyDelay, 1e-9);

    fake.keys.clear();
    UpdateFrame();
    // In the next frame, with no key held, the second generation begins. Its capacity is count
    // parents times count children, and the drawing restarts.
    EXPECT_EQ(document.generationsBegun, begun + 1);
    EXPECT_EQ(PartCapacity(NEXT), count * count);
    EXPECT_EQ(renderCursor, 0);
}

TEST_F(FrameHandler, WindowCommandsAreQueuedAsRequestsOnTheirKeysOnly)
{
    using R = WindowRequest;
    struct Case {
        std::set<int> keys;
        std::vector<R> requests;
    };
    const Case cases[] = {
        {{KEY_CTRL, KEY_C}, {R::CopyCode}},
        {{KEY_CTRL, KEY_V}, {R::PasteCode}},
        {{KEY_S}, {R::SavePicture}},
        {{KEY_CTRL, KEY_S}, {R::SavePicture}},
        {{KEY_BACKSPACE}, {R::HistoryBack}},
        {{KEY_LEFT}, {R::HistoryBack}},
        {{KEY_RIGHT}, {R::HistoryForward}},
        // C alone is no command; V alone opens or closes the variations.
        {{KEY_C}, {}},
        {{KEY_V}, {R::ShowVariations}},
        // Escape and the left button act on the variations only while they show.
        {{KEY_ESCAPE}, {}},
        {{KEY_LBUTTON}, {}},
        // One command per frame, in the order of the chain: the Parts' keys first.
        {{KEY_CTRL, KEY_C, KEY_V}, {R::CopyCode}},
        {{KEY_S, KEY_LEFT, KEY_RIGHT}, {R::SavePicture}},
        {{KEY_LEFT, KEY_RIGHT}, {R::HistoryBack}},
        {{KEY_B, KEY_S}, {}},
        {{KEY_CTRL, KEY_SPACE, KEY_C}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        HoldGrowth();
        frameTime = 10;
        nextKeyTime = 0;
        windowRequests.clear();
        fake.keys = c.keys;
        UpdateFrame();
        EXPECT_EQ(windowRequests, c.requests);
        // B and Space act without queuing a request. B's new colours restart the time base, so its
        // delay counts from 0, while every other command counts from frameTime 10.
        bool acted = !c.requests.empty() || c.keys.count(KEY_B) || c.keys.count(KEY_SPACE);
        EXPECT_EQ(nextKeyTime, acted ? (c.keys.count(KEY_B) ? keyDelay : 10 + keyDelay) : 0);
    }
}

TEST_F(FrameHandler, TTurnsToneModeOnAndOffAndRedraws)
{
    HoldGrowth();
    // Three presses, each with the delay reset first, turn tone mode on, off and on again.
    for (bool expected : {true, false, true}) {
        frameTime = 10;
        nextKeyTime = 0;
        renderCursor = 7;
        fake.keys = {KEY_T};
        UpdateFrame();
        EXPECT_EQ(toneMode.on, expected);
        EXPECT_EQ(renderCursor, 0);
        EXPECT_NEAR(nextKeyTime, 10 + keyDelay, 1e-6);
    }
}

// Ctrl+B and Shift+B change the brightness in tone mode only; B alone, and both
// without tone mode, make new colours as B always has.
TEST_F(FrameHandler, CtrlAndShiftWithBBrightenAndDarkenInToneModeAndBAloneStillMakesNewColours)
{
    struct Case {
        const char* what;
        bool tone;
        std::set<int> keys;
        int32_t brightness;
        int32_t expected;
        bool newColours;
    };
    // Brightness is held within -12..12. The end cases show that a step past either end leaves the
    // value where it is.
    const Case cases[] = {
        {"Ctrl+B in tone mode", true, {KEY_CTRL, KEY_B}, 0, 1, false},
        {"Shift+B in tone mode", true, {KEY_SHIFT, KEY_B}, 0, -1, false},
        {"Ctrl+B at the brightest", true, {KEY_CTRL, KEY_B}, 12, 12, false},
        {"Shift+B at the darkest", true, {KEY_SHIFT, KEY_B}, -12, -12, false},
        {"B alone in tone mode", true, {KEY_B}, 3, 3, true},
        {"Ctrl+B without tone mode", false, {KEY_CTRL, KEY_B}, 0, 0, true},
        {"Shift+B without tone mode", false, {KEY_SHIFT, KEY_B}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HoldGrowth();
        frameTime = 10;
        nextKeyTime = 0;
        toneMode = {c.tone, c.brightness};
        soundCues.clear();
        const PALETTE_ENTRY first = document.palette[0];
        const StreamSeeds seeds = document.seeds;
        fake.keys = c.keys;
        UpdateFrame();
        EXPECT_EQ(toneMode.brightness, c.expected);
        EXPECT_EQ(toneMode.on, c.tone);
        EXPECT_EQ(SoundsOf(effectColors), c.newColours ? 1u : 0u);
        // The palette seed changes exactly when new colours are made, which tells them apart from
        // a brightness step.
        EXPECT_EQ(document.seeds.palette != seeds.palette, c.newColours);
        // New colours restart the time base, so the delay is checked only for brightness steps.
        if (!c.newColours) {
            EXPECT_EQ(document.palette[0].r, first.r);
            EXPECT_NEAR(nextKeyTime, 10 + keyDelay, 1e-6);
        }
    }
}

TEST_F(FrameHandler, CtrlSpaceStillStepsThePaletteDownWithCHeld)
{
    HoldGrowth();
    frameTime = 10;
    document.paletteShift = 10;
    // Space comes before the window keys in the chain. Ctrl here therefore steps the palette down,
    // and Ctrl+C queues no copy.
    fake.keys = {KEY_CTRL, KEY_SPACE, KEY_C};
    UpdateFrame();
    EXPECT_EQ(document.paletteShift, 9);
    EXPECT_TRUE(windowRequests.empty());
}

TEST_F(FrameHandler, HeldWindowKeysShareTheKeyDelay)
{
    HoldGrowth();
    frameTime = 1;
    fake.keys = {KEY_RIGHT};
    std::vector<int> actedFrames;
    // Right acts at frame 0 (time 1). Space is held from frame 1, waits out the same delay and
    // acts at frame 18. Right is held again from frame 19, waits a further delay and acts at frame
    // 36.
    for (int frame = 0; frame < 40; ++frame) {
        windowRequests.clear();
        UpdateFrame();
        if (!windowRequests.empty())
            actedFrames.push_back(frame);
        // Space right after a request waits out the same delay.
        if (frame == 0)
            fake.keys = {KEY_SPACE};
        if (frame == 18)
            fake.keys = {KEY_RIGHT};
    }
    EXPECT_EQ(actedFrames, (std::vector<int>{0, 36}));
    EXPECT_EQ(document.paletteShift, 1) << "Space acted once, at frame 18";
}

TEST_F(FrameHandler, WithoutAFirstGenerationTheKeysStillAnswer)
{
    // The first generation's array cannot be had: the picture is empty.
    partAllocationLimit = 1;
    ResetScene();
    document.Generate(GEN_ALL, {4, 7, 1});
    ASSERT_EQ(PartCapacity(NEXT), 0);
    // Set back to -1 before the frames run, so that the N in the last step can allocate.
    partAllocationLimit = -1;

    for (int frame = 0; frame < 5; ++frame)
        UpdateFrame();
    EXPECT_EQ(document.generationsBegun, 0) << "an empty generation begets none";
    EXPECT_LT(nextKeyTime, frameTime) << "nothing holds the keys back";

    fake.keys = {KEY_N};
    UpdateFrame();
    EXPECT_GT(PartCapacity(NEXT), 0) << "N composes again once memory allows";
}

// A frame runs view control, the keys, the start of a generation, growth and auto-fit
// in this order; each case shows one pair in that order within a single frame.
TEST_F(FrameHandler, AFrameControlsTheViewBeforeTheKeysSoThatXStillZooms)
{
    HoldGrowth();
    UpdateFrame();
    frameTime = 10;
    nextKeyTime = 0;
    double zoom = document.zoom;
    fake.keys = {KEY_X};
    // X and the wheel come in one frame. The frame ends, yet view control has already applied the
    // wheel's zoom step of 1.1.
    fake.wheel = 1;
    EXPECT_TRUE(UpdateFrame());
    EXPECT_DOUBLE_EQ(document.zoom, zoom * 1.1);
}

TEST_F(FrameHandler, AFrameTurnsAutoModeOnByKeyBeforeAutoFit)
{
    // Two parts 1800 units apart at zoom 1, spread wide enough that auto-fit must zoom out.
    PlaceComposition({{0, -900, 0, 0, 0.5f, 0}, {0, 900, 0, 0, 0.5f, 0}});
    HoldGrowth();
    document.zoom = 1.0;
    document.autoMode = 0;
    frameTime = 10;
    nextKeyTime = 0;
    fake.keys = {KEY_A};
    UpdateFrame();
    EXPECT_EQ(document.autoMode, 1);
    EXPECT_LT(document.zoom, 1.0) << "auto-fit acted in the frame the key turned it on";
}

TEST_F(FrameHandler, AFrameStopsAutoFitByTheWheelBeforeAutoFitRuns)
{
    PlaceComposition({{0, -900, 0, 0, 0.5f, 0}, {0, 900, 0, 0, 0.5f, 0}});
    HoldGrowth();
    document.zoom = 1.0;
    // The wheel turns autoMode off during view control, so the later auto-fit leaves the zoom at
    // the wheel's 1.0 × 1.1.
    fake.wheel = 1;
    UpdateFrame();
    EXPECT_EQ(document.autoMode, 0);
    EXPECT_DOUBLE_EQ(document.zoom, 1.1) << "only the wheel changed the zoom";
}

TEST_F(FrameHandler, AFrameBeginsAGenerationGrowsItAndFitsWhatGrew)
{
    // The first generation, 900 wide, fits a 960 screen as it is; its children, 1350
    // wide, do not.
    PlaceComposition({{0, -450, 0, 0, 0.5f, 0}, {0, 450, 0, 0, 0.5f, 0}});
    // Without HoldGrowth the frame both begins and grows the generation. The expected zoom is one
    // auto-fit step down from 1.0.
    document.zoom = 1.0;
    UpdateFrame();
    EXPECT_EQ(document.generationsBegun, 1);
    const PART_BUFFER* next = SelectBuffer(NEXT);
    ASSERT_GT(next->count, 0) << "growth ran after the generation began";
    EXPECT_GT(next->maxX - next->minX, 960.0f);
    EXPECT_DOUBLE_EQ(document.zoom, 1.0 / 1.01) << "auto-fit judged the grown parts";
}

// The mouse arrives in window pixels; below window scale 1 a frame turns it into the
// target's units before the view sees it, so the picture follows the pointer exactly,
// stays while the pointer rests and stays where it was dropped.
TEST_F(FrameHandler, DraggingBelowWindowScaleOneFollowsThePointerAndStaysWhereDropped)
{
    struct Case {
        double scale;
        float fromX, toX, toY;
    };
    const Case cases[] = {
        {0.5, 100, 120, 90},   {0.625, 100, 125, 95}, {0.75, 99, 120, 90}, {0.75, 99, 100, 101},
        {0.875, 105, 140, 70}, {0.875, 105, 141, 71}, {1.0, 100, 120, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        HoldGrowth();
        windowScale = c.scale;
        document.zoom = 0.5;
        document.autoMode = 0;
        document.panX = document.panY = 0;
        fake.keys.clear();
        fake.mouseX = c.fromX;
        fake.mouseY = 100;
        // A frame with no button held records where the pointer is, so the next frame's drag is
        // measured from (fromX, 100).
        UpdateFrame();
        fake.keys = {KEY_RBUTTON};
        fake.mouseX = c.toX;
        fake.mouseY = c.toY;
        // A pointer move in window pixels becomes target units after dividing by the scale, then
        // pan units after dividing by the zoom. At scale 0.5, moving from 100 to 120 gives 20 /
        // 0.5 / 0.5 = 80.
        double expectedX = (c.toX - c.fromX) / c.scale / 0.5;
        double expectedY = (c.toY - 100) / c.scale / 0.5;
        UpdateFrame();
        // The last position is kept in whole units: the move is exact to within one
        // unit, which is 2 at zoom 0.5.
        EXPECT_NEAR(document.panX, expectedX, 2.0);
        EXPECT_NEAR(document.panY, expectedY, 2.0);
        const double droppedX = document.panX, droppedY = document.panY;
        // The button stays down while the pointer rests, and the pan must not drift from rounding
        // of the kept position.
        for (int frame = 0; frame < 3; ++frame) {
            UpdateFrame();
            EXPECT_EQ(document.panX, droppedX) << "held still, frame " << frame;
            EXPECT_EQ(document.panY, droppedY) << "held still, frame " << frame;
        }
        fake.keys.clear();
        UpdateFrame();
        UpdateFrame();
        EXPECT_EQ(document.panX, droppedX) << "released";
        EXPECT_EQ(document.panY, droppedY) << "released";
    }
}
