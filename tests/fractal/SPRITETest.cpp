/*
 * Exercises SPRITE generation on the shared fractal fixture. Generate takes a flag set and three
 * stream seeds. It draws the transform count and each transform's picture, position, angle and
 * scale from the transform stream, applies mutations drawn from the mutation stream, and walks a
 * palette from the palette stream. Several tests replay a stream on a local copy of its state with
 * RandomDraw, so the order of draws is itself under test. FindSeed looks for a seed whose
 * successive draws, given as (bound, result) pairs, come out as wanted, and 0 means none was
 * found.
 */
#include "tests/kit/FractalFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A mutation seed that draws no mutation at all (6 + 1 outcomes: seed 7 draws 0).
constexpr int32_t noMutation = 7;
// A transform seed that draws two transforms (3 + 1 outcomes: 4 draws 0).
constexpr int32_t twoTransforms = 4;

} // namespace

using SpriteGenerate = FractalTest;

TEST_F(SpriteGenerate, TransformCountStaysWithinTwoToFiveAndUnusedEntriesHaveNoPicture)
{
    // Three pictures, so each used transform's picture index lies in 0..2.
    AddPictures(3);
    std::set<int32_t> counts;
    // The final check needs these forty seeds to hit every count 2..5 at least once.
    for (int32_t seed = 1; seed <= 40; ++seed) {
        document.Generate(GEN_ALL, {seed, seed, seed});
        int32_t t = document.transformCount;
        counts.insert(t);
        ASSERT_GE(t, 2);
        ASSERT_LE(t, 5);
        for (int i = 0; i < 5; ++i) {
            // Slots past the transform count keep picture -1 as the unused marker.
            if (i >= t) {
                EXPECT_EQ(document.transforms[i].picture, -1);
            } else {
                EXPECT_GE(document.transforms[i].picture, 0);
                EXPECT_LE(document.transforms[i].picture, 2);
            }
        }
    }
    EXPECT_EQ(counts, (std::set<int32_t>{2, 3, 4, 5}));
}

TEST_F(SpriteGenerate, FirstGenerationHasOnePartPerTransformAtTwiceItsScale)
{
    AddPictures(5);
    document.Generate(GEN_ALL, {3, 9, 5});
    // After a full generation NEXT holds exactly one part per transform, with its capacity trimmed
    // to match.
    const PART_BUFFER* next = SelectBuffer(NEXT);
    ASSERT_EQ(next->count, document.transformCount);
    ASSERT_EQ(next->capacity, document.transformCount);
    for (int i = 0; i < document.transformCount; ++i) {
        const PART& t = document.transforms[i];
        const PART& p = next->items[i];
        EXPECT_EQ(p.picture, t.picture);
        EXPECT_EQ(p.x, t.x);
        EXPECT_EQ(p.y, t.y);
        EXPECT_EQ(p.angle, t.angle);
        // Parts start at double the transform scale with colour 0. Position, angle and picture are
        // copied as they are.
        EXPECT_EQ(p.scale, t.scale * 2.0f);
        EXPECT_EQ(p.color, 0);
    }
}

TEST_F(SpriteGenerate, TransformValuesFollowTheStreamDrawsAndFewPicturesSkipThePictureDraw)
{
    // The draws for transform 0, replayed on a copy of the stream: with 0 or 1 picture
    // there is no picture draw, which shifts every later draw.
    for (int pictures : {0, 1, 4}) {
        // A fresh registry each round, so AddPictures starts from zero pictures.
        SCOPED_TRACE(pictures);
        delete registry;
        registry = new KIVO();
        AddPictures(pictures);
        document.Generate(GEN_ALL, {123457, noMutation, 1});
        int32_t s = 123457;
        // The count draw gives 0..3, which means 2..5 transforms.
        int32_t count = RandomDraw(s, 3) + 2;
        // With 0 or 1 picture no draw is made and picture 0 is used, so every later value comes
        // one draw earlier.
        int32_t picture = pictures <= 1 ? 0 : RandomDraw(s, pictures - 1);
        float x = static_cast<float>(RandomDraw(s, 900) - 450);
        float y = static_cast<float>(RandomDraw(s, 900) - 450);
        // Number of angle steps: three chances in four of 2..16 steps, otherwise one more draw
        // picks 32 or 64.
        int32_t division = RandomDraw(s, 3) != 0 ? RandomDraw(s, 14) + 2 : (RandomDraw(s, 1) == 0 ? 32 : 64);
        // The angle is k of division equal steps around the full turn, with k in 0..division-1.
        int32_t k = RandomDraw(s, division - 1);
        // Scale runs from 0.50 to 0.65 in steps of 0.01. It is computed in double and then
        // narrowed to float, the same way Generate does it, so EXPECT_EQ can hold exactly.
        float scale = static_cast<float>(RandomDraw(s, 15) * 0.01 + 0.5);
        const PART& t = document.transforms[0];
        EXPECT_EQ(document.transformCount, count);
        EXPECT_EQ(t.picture, picture);
        EXPECT_EQ(t.x, x);
        EXPECT_EQ(t.y, y);
        EXPECT_FLOAT_EQ(t.angle, static_cast<float>(k * 6.283185307179586 / division));
        EXPECT_EQ(t.scale, scale);
        EXPECT_GE(t.scale, 0.5f);
        EXPECT_LE(t.scale, 0.65f);
    }
}

TEST_F(SpriteGenerate, EachMutationKindCopiesOrMirrorsOneFieldFromSourceToTarget)
{
    AddPictures(9);
    // The base composition without any mutation; each case below differs from it by one mutation.
    document.Generate(GEN_ALL, {twoTransforms, noMutation, 1});
    ASSERT_EQ(document.transformCount, 2);
    // Copied by value, because the next Generate overwrites document.transforms.
    const PART base0 = document.transforms[0];
    const PART base1 = document.transforms[1];

    struct Case {
        int32_t kind;
        std::function<void(PART&)> expect;
    };
    // Kinds 0..4 copy one field from the source, 5..7 mirror x, y or angle, and 8 doubles the
    // source's x.
    const Case cases[] = {
        {0, [&](PART& t) { t.picture = base1.picture; }},
        {1, [&](PART& t) { t.x = base1.x; }},
        {2, [&](PART& t) { t.y = base1.y; }},
        {3, [&](PART& t) { t.angle = base1.angle; }},
        {4, [&](PART& t) { t.scale = base1.scale; }},
        {5, [&](PART& t) { t.x = -base1.x; }},
        {6, [&](PART& t) { t.y = -base1.y; }},
        {7, [&](PART& t) { t.angle = -base1.angle; }},
        {8, [&](PART& t) { t.x = 2.0f * base1.x; }},
    };
    for (const Case& c : cases) {
        // FindSeed's pairs are (bound, result): bound 6 for the mutation count, bound 1 for target
        // and source with two transforms, then bound 8 for the kind.
        SCOPED_TRACE(c.kind);
        // One mutation, target 0, source 1, of the wanted kind.
        int32_t seed = FindSeed({{6, 1}, {1, 0}, {1, 1}, {8, c.kind}});
        ASSERT_NE(seed, 0);
        document.Generate(GEN_ALL, {twoTransforms, seed, 1});
        // The expected target is the unmutated transform 0 with only the kind's field replaced.
        PART expected = base0;
        c.expect(expected);
        const PART& t = document.transforms[0];
        EXPECT_EQ(t.picture, expected.picture);
        EXPECT_EQ(t.x, expected.x);
        EXPECT_EQ(t.y, expected.y);
        EXPECT_EQ(t.angle, expected.angle);
        EXPECT_EQ(t.scale, expected.scale);
        // The source is never changed.
        EXPECT_EQ(document.transforms[1].x, base1.x);
        EXPECT_EQ(document.transforms[1].angle, base1.angle);
    }
}

TEST_F(SpriteGenerate, MutationWithTargetEqualToSourceDrawsNoKindAndChangesNothing)
{
    AddPictures(9);
    document.Generate(GEN_ALL, {twoTransforms, noMutation, 1});
    const PART base0 = document.transforms[0];
    const PART base1 = document.transforms[1];
    // Target and source are both 1, so no kind draw follows.
    int32_t seed = FindSeed({{6, 1}, {1, 1}, {1, 1}});
    ASSERT_NE(seed, 0);
    // Replays the three draws on a copy. The mutation stream after Generate must equal it, which
    // would fail if a kind were also drawn.
    int32_t state = seed;
    RandomDraw(state, 6);
    RandomDraw(state, 1);
    RandomDraw(state, 1);

    document.Generate(GEN_ALL, {twoTransforms, seed, 1});
    EXPECT_EQ(mutationStream, state) << "exactly three mutation draws";
    EXPECT_EQ(document.transforms[0].x, base0.x);
    EXPECT_EQ(document.transforms[1].x, base1.x);
    EXPECT_EQ(document.transforms[0].picture, base0.picture);
}

TEST_F(SpriteGenerate, WithFiveTransformsTargetAndSourceAreDrawnFromAllFive)
{
    AddPictures(9);
    // The transform count is draw(3) + 2, so result 3 gives five transforms.
    int32_t fiveTransforms = FindSeed({{3, 3}});
    ASSERT_NE(fiveTransforms, 0);
    document.Generate(GEN_ALL, {fiveTransforms, noMutation, 1});
    ASSERT_EQ(document.transformCount, 5);
    PART base[5];
    std::copy(document.transforms, document.transforms + 5, base);
    // Distinct x values make a copy from any source detectable.
    for (int i = 1; i < 5; ++i)
        ASSERT_NE(base[i].x, base[0].x) << "the cases need distinct positions";

    struct Case {
        int32_t target, source;
    };
    // The first and the last transform, each way, and two in between.
    const Case cases[] = {{4, 0}, {0, 4}, {3, 1}, {2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " from " << c.source);
        // One mutation copying x, its target and source drawn from 0..4.
        int32_t seed = FindSeed({{6, 1}, {4, c.target}, {4, c.source}, {8, 1}});
        ASSERT_NE(seed, 0);
        document.Generate(GEN_ALL, {fiveTransforms, seed, 1});
        // Only the target's x changes, and it takes the source's original x; every other transform
        // keeps its own.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(document.transforms[i].x, i == c.target ? base[c.source].x : base[i].x) << "transform " << i;
    }
}

TEST_F(SpriteGenerate, PaletteWalkReflectsAtFortyAndKeepsExactBounds)
{
    struct Case {
        int32_t start, step;
        std::vector<int32_t> reds;
    };
    // A zero step from 0 reflects once to 80 and then stays there, since negating a zero step
    // changes nothing.
    const Case cases[] = {
        // 15 reflects at 40 to 65 and turns the step; 35 reflects again to 45.
        {10, 5, {65, 60, 55, 50, 45, 40, 45, 50}},
        // Exactly 255 is kept, the step stays; 260 reflects to 250.
        {245, 5, {250, 255, 250, 245}},
        {50, -5, {45, 40, 45}},
        {0, 0, {80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        PALETTE_ENTRY palette[256];
        int32_t value[3] = {c.start, 100, 200};
        int32_t step[3] = {c.step, 0, 0};
        // WalkPalette steps before it writes, so entry 0 already holds start + step after any
        // reflection. A value below 40 reflects above it, a value above 255 reflects below it, and
        // each reflection flips the step's sign.
        SPRITE::WalkPalette(palette, value, step);
        for (size_t i = 0; i < c.reds.size(); ++i)
            EXPECT_EQ(palette[i].r, c.reds[i]) << "entry " << i;
        // Channels with step 0 and a start inside 40..255 stay constant.
        EXPECT_EQ(palette[0].g, 100);
        EXPECT_EQ(palette[0].b, 200);
    }
}

TEST_F(SpriteGenerate, PaletteRedrawsStepTriplesBelowTwentyFourInAllChannels)
{
    // A palette seed whose first step triple is too slow, replayed on a copy.
    for (int32_t seed = 1; seed < 100000; ++seed) {
        // Searches for a palette seed whose first step triple is rejected, so the redraw loop
        // really runs. Each candidate is replayed on this copy.
        int32_t s = seed;
        int32_t start[3];
        for (int32_t& v : start)
            v = RandomDraw(s, 255);
        int32_t step[3];
        int rounds = 0;
        // Each step lies in -24..24. The triple is redrawn while the sum of its magnitudes is
        // below 24.
        do {
            for (int32_t& d : step)
                d = RandomDraw(s, 48) - 24;
            ++rounds;
        } while (std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]) < 24);
        // Seeds accepted on the first triple are skipped.
        if (rounds < 2)
            continue;
        // Transform and mutation seeds play no part here; only the palette must match the replay.
        document.Generate(GEN_ALL, {1, 1, seed});
        PALETTE_ENTRY expected[256];
        SPRITE::WalkPalette(expected, start, step);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(document.palette[i].r, expected[i].r) << i;
            ASSERT_EQ(document.palette[i].g, expected[i].g) << i;
            ASSERT_EQ(document.palette[i].b, expected[i].b) << i;
        }
        // Generate must consume exactly the replayed palette draws and no more.
        EXPECT_EQ(paletteStream, s);
        return;
    }
    FAIL() << "no seed with a redrawn step triple";
}

TEST_F(SpriteGenerate, EveryPaletteChannelLiesWithinFortyTo255)
{
    for (int32_t seed = 1; seed <= 200; ++seed) {
        // Seeds seed * 4999 span 4999..999800.
        document.Generate(GEN_PALETTE, {1, 1, seed * 4999});
        for (const PALETTE_ENTRY& e : document.palette) {
            for (int32_t v : {e.r, e.g, e.b}) {
                ASSERT_GE(v, 40);
                ASSERT_LE(v, 255);
            }
        }
    }
}

TEST_F(SpriteGenerate, PaletteAloneReseedsAllStreamsReplacesNextAndKeepsTheRest)
{
    AddPictures(4);
    // A full generation first, so transforms, NEXT and the streams exist before the palette-only
    // run.
    document.Generate(GEN_ALL, {3, 9, 5});
    PART transforms[5];
    std::copy(std::begin(document.transforms), std::end(document.transforms), transforms);
    // Growth, view and drawing state get non-reset values, so the test can check that they are
    // kept.
    document.generationsDone = 3;
    document.generationsBegun = 4;
    document.zoom = 0.25;
    document.paletteShift = 17;
    bufferSelector = 1;
    renderCursor = 40;
    // NEXT is enlarged to 100, so its replacement shows as a capacity equal to the transform
    // count.
    ASSERT_TRUE(AllocateBuffer(NEXT, 100));
    size_t soundsBefore = soundCues.size();

    // GEN_PALETTE seeds all three streams but consumes only the palette one. It also zeroes
    // paletteShift and rebuilds NEXT.
    document.Generate(GEN_PALETTE, {11, 22, 33});
    EXPECT_EQ(transformStream, 11);
    EXPECT_EQ(mutationStream, 22);
    EXPECT_NE(paletteStream, 33);
    EXPECT_EQ(document.paletteShift, 0);
    EXPECT_EQ(document.generationsDone, 3);
    EXPECT_EQ(document.generationsBegun, 4);
    EXPECT_EQ(document.zoom, 0.25);
    EXPECT_EQ(bufferSelector, 1);
    EXPECT_EQ(renderCursor, 40);
    EXPECT_EQ(PartCapacity(NEXT), document.transformCount);
    EXPECT_EQ(SelectBuffer(NEXT)->count, document.transformCount);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(document.transforms[i].x, transforms[i].x);
    EXPECT_EQ(soundCues.size(), soundsBefore) << "no composition sound without new transforms";
}

TEST_F(SpriteGenerate, ResetFlagResetsGrowthAndViewWithTheWindowScaleOfNow)
{
    // The desktop size sets the window scale at generation time. The expected zoom is 0.5 times
    // the resulting scale of 0.625.
    fake.desktopWidth = 1366;
    fake.desktopHeight = 768;
    document.generationsDone = document.generationsBegun = 5;
    document.panX = 12;
    bufferSelector = 1;
    stepCursor = renderCursor = 9;
    // GEN_ALL resets the growth counters, pan, buffer selection and both cursors, and sets the
    // part scale, the auto limit and auto mode.
    document.Generate(GEN_ALL, {1, 2, 3});
    EXPECT_EQ(document.generationsDone, 0);
    EXPECT_EQ(document.generationsBegun, 0);
    EXPECT_EQ(document.autoLimit, 20000);
    EXPECT_DOUBLE_EQ(document.zoom, 0.625 * 0.5);
    EXPECT_EQ(document.panX, 0);
    EXPECT_EQ(document.panY, 0);
    EXPECT_EQ(bufferSelector, 0);
    EXPECT_EQ(stepCursor, 0);
    EXPECT_EQ(renderCursor, 0);
    EXPECT_EQ(document.partScale, 1.0);
    EXPECT_EQ(document.autoMode, 1);
}

TEST_F(SpriteGenerate, CompositionSoundNeverRepeatsTheLastThreePicks)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // Each seed gives a different runtime pick, while the history 2, 1, 0 rules out those
        // three.
        SeedRuntimeRandom(seed);
        lastSounds[0] = 2;
        lastSounds[1] = 1;
        lastSounds[2] = 0;
        soundCues.clear();
        document.Generate(GEN_ALL);
        ASSERT_EQ(soundCues.size(), 1u);
        int32_t pick = lastSounds[0];
        // With 0..2 excluded, picks can only be 3..5.
        EXPECT_GE(pick, 3);
        EXPECT_LE(pick, 5);
        // The history shifts down by one, dropping the oldest entry, 0.
        EXPECT_EQ(lastSounds[1], 2);
        EXPECT_EQ(lastSounds[2], 1);
        EXPECT_EQ(soundCues[0].effect, effectCompositions[pick]);
        EXPECT_EQ(soundCues[0].volume, 80);
        EXPECT_TRUE(soundCues[0].composition);
    }
}

TEST_F(SpriteGenerate, CompositionSoundHistoryKeepsThreeDistinctPicks)
{
    // Three warm-up generations fill the history before the picks are checked for distinctness.
    for (int i = 0; i < 3; ++i)
        document.Generate(GEN_ALL);
    for (int i = 0; i < 30; ++i) {
        document.Generate(GEN_ALL);
        EXPECT_NE(lastSounds[0], lastSounds[1]);
        EXPECT_NE(lastSounds[0], lastSounds[2]);
        EXPECT_NE(lastSounds[1], lastSounds[2]);
    }
}

TEST_F(SpriteGenerate, ResetSceneZeroesTheTimeBaseAndTheRegistryObjectCounter)
{
    frameTime = 50;
    nextKeyTime = 60;
    infoUntil = 70;
    registry->objectCounter = 4;
    ResetScene();
    EXPECT_EQ(frameTime, 0);
    EXPECT_EQ(nextKeyTime, 0);
    EXPECT_EQ(infoUntil, 0);
    EXPECT_EQ(registry->objectCounter, 0);
}
