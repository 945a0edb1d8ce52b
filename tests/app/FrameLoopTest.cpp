/*
 * Tests of the frame loop: the sound cue queue played through the fake engine, the input, time and
 * view a frame works with, a Tab refused for lack of memory, and the lineage shown by the middle
 * button and left alone under the grid of variations. The fixture gives the six composition
 * effects and the colour effect fixed handles and registers one 32 x 32 picture, so a generated
 * composition has a picture and each played effect can be told apart. The tests work on the
 * program's shared state (document, registry, frameTime, nextKeyTime), so a key meant to act is
 * pressed with frameTime set past nextKeyTime.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "state/App.h"
#include "app/FrameLoop.h"
#include "app/ProgramWorld.h"
#include "app/VariationCells.h"
#include "fractal/FrameHandler.h"
#include "fractal/GenerationStep.h"
#include "fractal/LineageExplorer.h"
#include "fractal/MemoryGuard.h"
#include "fractal/MemoryLimits.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/SoundCue.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "tests/kit/FakeEngine.h"

namespace {

class FrameLoop : public ::testing::Test {
protected:
    FakeEngine fake;
    ProgramWorld world;

    void SetUp() override
    {
        // Handles 101..106 and 201 lie apart from the 7 and 8 queued by hand, so a played sound's
        // effect tells which cue it came from.
        for (int i = 0; i < 6; ++i)
            effectCompositions[i] = static_cast<HEFFECT>(101 + i);
        effectColors = 201;
        registry->AddGraphics("pix\\a.png", 0, 0, 0, 32, 32, 0, 0, 0);
    }
};

} // namespace

TEST_F(FrameLoop, PlaysTheCuesInOrderAndEmptiesTheQueue)
{
    QueueSound(7, 50);
    QueueSound(8, 70);
    // The cues are played in the order queued, 7 before 8, and the queue is left empty.
    PlaySoundCues();
    ASSERT_EQ(fake.sounds.size(), 2u);
    EXPECT_EQ(fake.sounds[0].effect, 7u);
    EXPECT_EQ(fake.sounds[0].volume, 50);
    EXPECT_EQ(fake.sounds[1].effect, 8u);
    EXPECT_EQ(fake.sounds[1].volume, 70);
    EXPECT_TRUE(soundCues.empty());
    EXPECT_TRUE(fake.stopped.empty()) << "only composition sounds stop another";
}

TEST_F(FrameLoop, CompositionSoundStopsThePlayingOneAndBecomesTheSoundChannel)
{
    // A generated composition queues its sound; this first one has no playing channel to stop.
    document.Generate(GEN_ALL);
    PlaySoundCues();
    HCHANNEL first = soundChannel;
    ASSERT_EQ(fake.sounds.size(), 1u);
    EXPECT_EQ(first, fake.sounds[0].channel);

    document.Generate(GEN_ALL);
    PlaySoundCues();
    // The second composition sound stops the first one's channel and takes its place.
    EXPECT_EQ(fake.stopped, std::vector<HCHANNEL>{first});
    EXPECT_EQ(soundChannel, fake.sounds.back().channel);

    // A sound that has ended is not stopped again.
    fake.playing.erase(soundChannel);
    // With the channel gone from the fake's playing set, this sound finds it ended and stops
    // nothing, so stopped keeps its one entry.
    document.Generate(GEN_ALL);
    PlaySoundCues();
    EXPECT_EQ(fake.stopped.size(), 1u);
}

TEST_F(FrameLoop, WithoutAnEngineTheCuesAreDropped)
{
    Engine* kept = engine;
    // The engine is restored before the checks, so the following tests have it again.
    engine = nullptr;
    QueueSound(7, 50);
    PlaySoundCues();
    engine = kept;
    EXPECT_TRUE(soundCues.empty());
    EXPECT_TRUE(fake.sounds.empty());
}

TEST_F(FrameLoop, AFrameRunsOnTheInputOfItsStartAndPlaysWhatItQueued)
{
    ResetScene();
    document.Generate(GEN_ALL, {4, 7, 1});
    PlaySoundCues();
    fake.sounds.clear();
    fake.keys = {KEY_B};
    fake.mouseX = 30;
    fake.delta = 0.5f;
    // A frameTime of 1 lets the B pressed in this frame act.
    frameTime = 1;
    EXPECT_FALSE(RunFrame());
    EXPECT_TRUE(frameInput.Held(KEY_B));
    EXPECT_EQ(frameInput.mouseX, 30.0f);
    // B restarts the time base, then the frame adds its own delta.
    EXPECT_NEAR(frameTime, 0.5 / framePeriod, 1e-6);
    ASSERT_EQ(fake.sounds.size(), 1u);
    // The one sound this frame queued is played in the same frame: the colour effect at volume 70.
    EXPECT_EQ(fake.sounds[0].effect, effectColors);
    EXPECT_EQ(fake.sounds[0].volume, 70);

    fake.keys = {KEY_X};
    // Past nextKeyTime, so X is taken in this frame; RunFrame's true ends the program, where false
    // lets it go on.
    frameTime = nextKeyTime + 1;
    EXPECT_TRUE(RunFrame());
}

TEST_F(FrameLoop, AFrameIsDrawnWithTheViewItEndsWith)
{
    ResetScene();
    document.Generate(GEN_ALL, {4, 7, 1});
    // The zoom is kept to show that the frame moved the view.
    const double zoom = document.zoom;
    frameTime = 1;
    RunFrame();
    ASSERT_NE(document.zoom, zoom) << "auto-fit moved the view after ControlView";
    // The origin is the screen's centre in picture units: half the base size over the zoom plus
    // the pan; with a base width of 800, zoom 2 and panX 10 it is 210.
    EXPECT_FLOAT_EQ(registry->originX, static_cast<float>(baseWidth * 0.5 / document.zoom + document.panX));
    EXPECT_FLOAT_EQ(registry->originY, static_cast<float>(baseHeight * 0.5 / document.zoom + document.panY));
}

namespace {

MemoryLimits NoMemoryLeft()
{
    // Only `available` is set, to 1 MiB, which the notice reports as 1.0 MiB.
    MemoryLimits limits;
    limits.available = 1 << 20;
    return limits;
}

// The composition grown frame by frame until it waits for Tab.
void GrowUntilItWaitsForTab(FakeEngine& fake)
{
    fake.keys.clear();
    document.Generate(GEN_ALL);
    // It runs until NEXT reaches autoLimit and every begun generation is done, or 200 frames pass;
    // the assert below then fails instead of the test hanging.
    for (int frame = 0; frame < 200 && (PartCapacity(NEXT) < document.autoLimit ||
                                        document.generationsDone < document.generationsBegun);
         ++frame)
        RunFrame();
    ASSERT_GE(PartCapacity(NEXT), document.autoLimit);
}

} // namespace

TEST_F(FrameLoop, TabRefusedForMemoryKeepsThePictureAndTheNoticeGivesTheFigures)
{
    GrowUntilItWaitsForTab(fake);
    const int32_t shown = PartCapacity(NEXT);
    const int32_t begun = document.generationsBegun;
    // From here every reading of the memory limits finds 1 MiB.
    readMemoryLimits = NoMemoryLeft;
    fake.keys = {KEY_TAB};
    frameTime = nextKeyTime + 1;
    EXPECT_FALSE(RunFrame()) << "the program goes on";
    EXPECT_EQ(document.generationsBegun, begun);
    EXPECT_EQ(PartCapacity(NEXT), shown);
    const char* notice = NoticeForThisFrame();
    ASSERT_NE(notice, nullptr);
    // The part count is NEXT's capacity times the transform count, taken in 64 bits since the
    // product can pass int32: 4096 parts and 7 transforms give 28672.
    const std::string expected = "Generation " + std::to_string(GenerationDepth() + 1) + " (" +
                                 std::to_string(static_cast<int64_t>(shown) * document.transformCount) +
                                 " parts) not begun: it needs ";
    EXPECT_EQ(std::string(notice).substr(0, expected.size()), expected);
    EXPECT_NE(std::string(notice).find("1.0 MiB are available"), std::string::npos) << notice;
    // The refusal is emptied once its notice is taken, so the notice shows once.
    EXPECT_TRUE(memoryRefusal.empty()) << "shown once";
}

namespace {

// Grows a picture, points at the part in the middle of NEXT and presses the middle button.
void PressMiddleButtonOverAPart(FakeEngine& fake)
{
    GrowUntilItWaitsForTab(fake);
    // The view stays where it is.
    document.autoMode = 0;
    // One frame with automatic mode off lets the view settle before the pointer is placed from
    // origin and zoom.
    RunFrame();
    const PART_BUFFER* next = SelectBuffer(NEXT);
    const PART& part = next->items[next->count / 2];
    // A part's screen position is its position plus the origin, times the zoom, floored to a whole
    // pixel: the mapping checked above, turned round.
    fake.mouseX = std::floor((part.x + registry->originX) * static_cast<float>(document.zoom));
    fake.mouseY = std::floor((part.y + registry->originY) * static_cast<float>(document.zoom));
    fake.keys = {KEY_MBUTTON};
    frameTime = nextKeyTime + 1;
    RunFrame();
    fake.keys.clear();
    // The lineage search runs over frames; 50 bound it.
    for (int frame = 0; frame < 50 && lineageExplorer.Searching(); ++frame)
        RunFrame();
}

} // namespace

TEST_F(FrameLoop, MiddleButtonOverAPartShowsItsLineageAndEscapeEndsIt)
{
    PressMiddleButtonOverAPart(fake);
    ASSERT_TRUE(lineageExplorer.Showing());
    const LineageAddress picked = lineageExplorer.Picked();
    EXPECT_EQ(picked.Length(), GenerationDepth());
    EXPECT_TRUE(lineageExplorer.Lit().Contains(static_cast<int32_t>(picked.Index(document.transformCount))));
    // Lit's range from first to end holds one index: the picked part.
    EXPECT_EQ(lineageExplorer.Lit().end - lineageExplorer.Lit().first, 1) << "the part alone, a leaf";

    fake.keys = {KEY_ESCAPE};
    frameTime = nextKeyTime + 1;
    RunFrame();
    EXPECT_FALSE(lineageExplorer.Showing());
}

// The grid of variations covers the picture and takes the input first: Escape closes
// the grid alone, and the middle button and L find no part under it.
TEST_F(FrameLoop, OverTheVariationsTheLineageKeysLeaveTheLineageAlone)
{
    PressMiddleButtonOverAPart(fake);
    ASSERT_TRUE(lineageExplorer.Showing());
    const std::string picked = lineageExplorer.Picked().Text();
    const std::string shown = lineageExplorer.Shown().Text();
    // Each key is pressed with the grid shown; it must act on the grid and leave the lineage as it
    // was.
    for (int key : {KEY_ESCAPE, KEY_MBUTTON, KEY_L}) {
        SCOPED_TRACE(key);
        // Opened again after Escape closed it.
        if (!variationCells.Shows())
            variationCells.Open({});
        ASSERT_TRUE(variationCells.Shows());
        fake.keys = {key};
        frameTime = nextKeyTime + 1;
        RunFrame();
        fake.keys.clear();
        for (int frame = 0; frame < 50 && lineageExplorer.Searching(); ++frame)
            RunFrame();
        // Escape closes the grid; the middle button and L leave it open.
        EXPECT_EQ(variationCells.Shows(), key != KEY_ESCAPE);
        EXPECT_TRUE(lineageExplorer.Showing());
        EXPECT_EQ(lineageExplorer.Picked().Text(), picked);
        // Not climbed to the parent's descendants.
        EXPECT_EQ(lineageExplorer.Shown().Text(), shown);
    }
    variationCells.Close();
}
