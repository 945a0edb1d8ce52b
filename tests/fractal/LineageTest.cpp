/*
 * Tests lineage addresses, part picking and the lineage explorer against parts grown through the
 * fixture. A LineageAddress holds 1-based digits, one per generation, read as the
 * base-transformCount digits of a part's index in NEXT. Subtree turns an address into the run of
 * NEXT indices below it, and Parent shortens it by one digit but never below one. PartPicker finds
 * the last part covering a pixel, possibly across frames with a timer. LineageExplorer turns
 * clicks into a shown address and a lit range of parts, climbing one generation with each repeated
 * click.
 */
#include "tests/kit/FractalFixture.h"

#include <cmath>
#include <vector>

#include "fractal/LineageAddress.h"
#include "fractal/LineageExplorer.h"
#include "fractal/PartPicker.h"
#include "support/TIX.h"
#include "tests/kit/LiteralGrowth.h"

namespace {

PART Rule(float x, float y, float angle, float scale, int32_t picture)
{
    return PART{picture, x, y, angle, scale, 0};
}

// Compositions of two to five transforms, each grown to a few thousand parts.
struct Composition {
    std::vector<PART> rules;
    int32_t depth;
};
const std::vector<Composition>& Compositions()
{
    // The depths keep every composition at a few thousand parts: 2^11 = 2048, 3^7 = 2187, 4^6 =
    // 4096 and 5^5 = 3125.
    static const std::vector<Composition> table = {
        {{Rule(40, 0, 0.3f, 0.6f, 0), Rule(-30, 20, 2.0f, 0.55f, 1)}, 11},
        {{Rule(30, 10, 0.5f, 0.5f, 0), Rule(0, 40, 1.5f, 0.45f, 1), Rule(-35, -5, 4.0f, 0.5f, 2)}, 7},
        {{Rule(25, 0, 0, 0.45f, 2), Rule(0, 25, 0.8f, 0.45f, 0), Rule(-25, 0, 1.6f, 0.45f, 1),
          Rule(0, -25, 3.1f, 0.45f, 2)},
         6},
        {{Rule(30, 0, 0.2f, 0.4f, 0), Rule(9, 28, 1.1f, 0.4f, 1), Rule(-24, 17, 2.3f, 0.4f, 2),
          Rule(-24, -17, 3.7f, 0.4f, 0), Rule(9, -28, 5.0f, 0.4f, 1)},
         5},
    };
    return table;
}

// The part an address names, grown along it one child at a time by the rule as written.
PART GrownAlong(const LineageAddress& address)
{
    // Digits are 1-based, so digit d selects transform d - 1. The first generation's part is that
    // transform itself with its scale doubled and colour 0, and each later digit grows one child
    // by LiteralChild.
    const PART& first = document.transforms[address.digits[0] - 1];
    PART part{first.picture, first.x, first.y, first.angle, first.scale * 2.0f, 0};
    for (size_t k = 1; k < address.digits.size(); ++k)
        part = LiteralChild(part, document.transforms[address.digits[k] - 1], address.digits[k] - 1);
    return part;
}

bool StartsWith(const LineageAddress& address, const LineageAddress& prefix)
{
    // A prefix of equal length counts as a match, and an empty prefix matches every address.
    return address.digits.size() >= prefix.digits.size() &&
           std::equal(prefix.digits.begin(), prefix.digits.end(), address.digits.begin());
}

} // namespace

class Lineage : public FractalTest {
protected:
    void Grow(const Composition& c)
    {
        PlaceComposition(c.rules);
        // GrowToGeneration returns the generation reached; anything short of the depth stops this
        // helper.
        ASSERT_EQ(GrowToGeneration(c.depth), c.depth);
    }

    // The parts of NEXT whose address begins with `prefix`, found one by one.
    static PartRange PartsUnder(const LineageAddress& prefix)
    {
        const PART_BUFFER* next = SelectBuffer(NEXT);
        PartRange range{-1, -1};
        int32_t members = 0;
        for (int32_t i = 0; i < next->count; ++i) {
            // Addresses are taken at the current GenerationDepth, so the scan follows NEXT as it
            // is after any further growth.
            if (!StartsWith(LineageAddress::OfPart(i, document.transformCount, GenerationDepth()), prefix))
                continue;
            // first is the first match and end is one past the last. With no match both stay -1
            // and the count check still passes.
            if (range.first < 0)
                range.first = i;
            range.end = i + 1;
            ++members;
        }
        // A run without gaps, or the range says nothing.
        EXPECT_EQ(members, range.end - range.first);
        return range;
    }
};

TEST(LineageAddressText, DigitsFromTheIndexInBaseTransformCount)
{
    struct Case {
        int64_t index;
        int32_t count, depth;
        const char* text;
    };
    // 59 in base 3 is 2012, and adding one to each digit gives 3.1.2.3. Index 81 is 3^4, one past
    // the last index at depth 4; it and a negative index both give empty text.
    const Case cases[] = {
        {0, 2, 1, "1"},        {1, 2, 1, "2"},   {0, 3, 4, "1.1.1.1"}, {59, 3, 4, "3.1.2.3"},
        {80, 3, 4, "3.3.3.3"}, {7, 5, 2, "2.3"}, {81, 3, 4, ""},       {-1, 2, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineageAddress::OfPart(c.index, c.count, c.depth).Text(), c.text) << c.index;
}

TEST(LineageAddressText, ReadsDotsMiddleDotsOrBareDigitsAndRefusesWhatNoGenerationHas)
{
    struct Case {
        const char* text;
        int32_t count, depth;
        const char* read;
    };
    // The second text separates digits with the UTF-8 middle dot, and bare digits read one digit
    // per character. 4 exceeds three transforms, 0 is below the first digit, and three digits
    // exceed depth 2. Empty or comma-separated text is refused.
    const Case cases[] = {
        {"3.1.2.2", 3, 6, "3.1.2.2"},
        {"3\xC2\xB7"
         "1\xC2\xB7"
         "2",
         3, 6, "3.1.2"},
        {"312", 3, 6, "3.1.2"},
        {"4.1", 3, 6, nullptr},
        {"0", 2, 6, nullptr},
        {"1.2.1", 2, 2, nullptr},
        {"", 2, 6, nullptr},
        {"1,2", 2, 6, nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<LineageAddress> address = LineageAddress::Parse(c.text, c.count, c.depth, error);
        EXPECT_EQ(address.has_value(), c.read != nullptr) << c.text;
        // A refusal must leave a message in error.
        if (address && c.read)
            EXPECT_EQ(address->Text(), c.read);
        else
            EXPECT_FALSE(error.empty()) << c.text;
    }
}

TEST_F(Lineage, ThePartAtAnIndexIsTheOneGrownAlongItsAddress)
{
    for (const Composition& c : Compositions()) {
        Grow(c);
        const PART_BUFFER* next = SelectBuffer(NEXT);
        // About 500 samples per composition; 4096 parts, for example, give a step of 8.
        const int32_t step = std::max(1, next->count / 500);
        for (int32_t i = 0; i < next->count; i += step) {
            const LineageAddress address = LineageAddress::OfPart(i, document.transformCount, c.depth);
            ASSERT_EQ(address.Length(), c.depth);
            // Index must invert OfPart.
            EXPECT_EQ(address.Index(document.transformCount), i);
            const PART expected = GrownAlong(address);
            const PART& part = next->items[i];
            EXPECT_EQ(part.picture, expected.picture) << address.Text();
            EXPECT_EQ(part.color, expected.color) << address.Text();
            // Positions get a tolerance of 1e-3 relative plus 1e-3 absolute, since errors add up
            // along the lineage. Scale gets 1e-5.
            EXPECT_NEAR(part.x, expected.x, 1e-3f * (1 + std::fabs(expected.x))) << address.Text();
            EXPECT_NEAR(part.y, expected.y, 1e-3f * (1 + std::fabs(expected.y))) << address.Text();
            EXPECT_NEAR(part.scale, expected.scale, 1e-5f) << address.Text();
        }
    }
}

TEST_F(Lineage, TheSubtreeOfAnAddressIsExactlyThePartsBelowIt)
{
    for (const Composition& c : Compositions()) {
        Grow(c);
        const int32_t count = SelectBuffer(NEXT)->count;
        // The first part, one a third of the way in, and the last.
        for (int32_t picked : {0, count / 3, count - 1}) {
            LineageAddress address = LineageAddress::OfPart(picked, document.transformCount, c.depth);
            // The part itself, then each ancestor up to the first generation.
            for (int32_t length = c.depth; length >= 1; --length) {
                const PartRange subtree = address.Subtree(document.transformCount, c.depth);
                EXPECT_EQ(subtree, PartsUnder(address)) << address.Text();
                EXPECT_TRUE(subtree.Contains(picked)) << address.Text();
                // Each shorter address must still hold the picked part in its subtree, as the next
                // pass checks.
                address = address.Parent();
            }
            EXPECT_EQ(address.Length(), 1) << "the first generation is its own top";
        }
    }
}

TEST(PartPickerCover, TheQuadTurnedAboutTheHotSpotOrThePixelOfASmallPart)
{
    // A 20 x 10 picture held at its centre, drawn at zoom 2 with origin (100, 100).
    const PartPicker::Picture picture{20, 10, 10, 5};
    // The first three view fields are the zoom and the x and y origins, which are added to part
    // positions before zooming.
    const PartPicker::View view{2, 100, 100, 1};
    const float pi = 3.14159265f;
    struct Case {
        PART part;
        float x, y;
        bool covers;
    };
    // Pixels are (position + origin) times zoom. The part at (0, 0) centres on pixel (200, 200),
    // and the picture's half-extents of 10 by 5 units become 20 by 10 pixels. The moved half-size
    // part centres on (220, 190) with half-extents of 10 by 5 pixels, so 224.5 is inside and 232.5
    // lies beyond 230. The tiny part at (3, 4) lands on pixel (206, 208).
    const Case cases[] = {
        // Upright at (0, 0): pixels 180..220 by 190..210.
        {{0, 0, 0, 0, 1, 0}, 200.5f, 200.5f, true},
        {{0, 0, 0, 0, 1, 0}, 219.5f, 209.5f, true},
        {{0, 0, 0, 0, 1, 0}, 220.5f, 200.5f, false},
        {{0, 0, 0, 0, 1, 0}, 200.5f, 211.5f, false},
        // Turned a quarter: 20 pixels wide, 40 high.
        {{0, 0, 0, pi / 2, 1, 0}, 200.5f, 219.5f, true},
        {{0, 0, 0, pi / 2, 1, 0}, 215.5f, 200.5f, false},
        // Half the size, moved by (10, -5) units.
        {{0, 10, -5, 0, 0.5f, 0}, 224.5f, 190.5f, true},
        {{0, 10, -5, 0, 0.5f, 0}, 232.5f, 190.5f, false},
        // Under a pixel: the pixel about its position only.
        {{0, 3, 4, 0, 0.001f, 0}, 206.5f, 208.5f, true},
        {{0, 3, 4, 0, 0.001f, 0}, 207.5f, 208.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartPicker::Covers(c.part, picture, view, c.x, c.y), c.covers)
            << c.part.x << "," << c.part.y << " angle " << c.part.angle << " at " << c.x << "," << c.y;
}

TEST_F(Lineage, PickerFindsTheLastPartDrawnOverThePixelAsTheWholeSearchDoes)
{
    for (const Composition& c : Compositions()) {
        Grow(c);
        const PART_BUFFER* next = SelectBuffer(NEXT);
        // Picture sizes are indexed by part picture, 0 to 2 for these compositions.
        const std::vector<PartPicker::Picture> pictures = {{32, 32, 16, 16}, {48, 16, 24, 8}, {16, 40, 2, 38}};
        const PartPicker::View view{1.5f, 300, 320, 0.05f};
        for (int32_t target : {0, next->count / 2, next->count - 1}) {
            const PART& part = next->items[target];
            // This is the pixel of the target part's own position.
            const float x = (part.x + view.originX) * view.zoom;
            const float y = (part.y + view.originY) * view.zoom;
            int32_t expected = -1;
            // In the whole search the highest covering index wins, as the part drawn last.
            for (int32_t i = 0; i < next->count; ++i)
                if (PartPicker::Covers(next->items[i], pictures[static_cast<size_t>(next->items[i].picture)], view, x,
                                       y))
                    expected = i;
            PartPicker picker;
            picker.Begin(next->items, next->count, pictures, view, x, y);
            // With no timer the search finishes in a single Step.
            EXPECT_TRUE(picker.Step(nullptr, 0));
            EXPECT_EQ(picker.Found(), expected);
            EXPECT_GE(picker.Found(), target) << "the part itself covers the pixel of its position";
        }
        PartPicker picker;
        // A pixel far from every part finds nothing, -1.
        picker.Begin(next->items, next->count, pictures, view, -5000, -5000);
        EXPECT_TRUE(picker.Step(nullptr, 0));
        EXPECT_EQ(picker.Found(), -1);
    }
}

TEST_F(Lineage, ASearchThatRunsOutOfTimeGoesOnInTheNextFrameToTheSameResult)
{
    // 3 slices of parts, all over the same pixel but the first and a picture no one has.
    std::vector<PART> parts(3 * PartPicker::sliceParts, PART{0, 0, 0, 0, 1, 0});
    // Part 0 is moved off the pixel and part 1 is marked by colour 7. Parts from 2 on carry
    // picture 5, past the single picture given, so part 1 is the last part left covering (0.5,
    // 0.5).
    parts[0].x = 500;
    parts[1] = PART{0, 0, 0, 0, 1, 7};
    for (size_t i = 2; i < parts.size(); ++i)
        parts[i].picture = 5;
    const PartPicker::View view{1, 0, 0, 1};
    PartPicker picker;
    picker.Begin(parts.data(), static_cast<int32_t>(parts.size()), {{4, 4, 2, 2}}, view, 0.5f, 0.5f);
    // The fake clock advances on each read, so the 0.5 budget runs out after one slice per frame.
    fake.clockStep = 1000;
    int frames = 0;
    for (; frames < 10; ++frames) {
        TIX watch;
        watch.Reset();
        watch.Run(true);
        if (picker.Step(&watch, 0.5))
            break;
    }
    // Frames 0 and 1 each search one slice and return false. Frame 2 finishes the third slice and
    // breaks with frames still at 2.
    EXPECT_EQ(frames, 2) << "one slice a frame";
    EXPECT_EQ(picker.Found(), 1);
}

TEST_F(Lineage, AClickLightsTheSubtreeASecondClimbsAndEmptySpaceEnds)
{
    // This composition has three transforms grown to depth 7.
    const Composition& c = Compositions()[1];
    Grow(c);
    const PART_BUFFER* next = SelectBuffer(NEXT);
    const std::vector<PartPicker::Picture> pictures(3, PartPicker::Picture{8, 8, 4, 4});
    const PartPicker::View view{1, 400, 400, 0.1f};
    const PART& part = next->items[next->count - 5];
    const float x = (part.x + view.originX) * view.zoom, y = (part.y + view.originY) * view.zoom;

    LineageExplorer explorer;
    explorer.Click(x, y, pictures, view);
    // 77 only marks the cursor, so that the explorer's reset to 0 shows.
    renderCursor = 77;
    explorer.Update(nullptr, 0);
    ASSERT_TRUE(explorer.Showing());
    EXPECT_EQ(renderCursor, 0) << "the picture is drawn again, lit";
    const LineageAddress picked = explorer.Picked();
    EXPECT_EQ(picked.Length(), c.depth);
    EXPECT_EQ(explorer.Lit(), PartsUnder(picked));
    // Index(3) converts the address using the three transforms of this composition.
    EXPECT_EQ(explorer.PickedColor(), next->items[picked.Index(3)].color);

    LineageAddress expected = picked;
    // There are c.depth + 1 clicks: six climbs reach the first generation, and the rest stay there
    // because the Parent of a one-digit address is itself.
    for (int32_t climb = 1; climb < c.depth + 2; ++climb) {
        explorer.Click(x, y, pictures, view);
        explorer.Update(nullptr, 0);
        expected = expected.Parent();
        EXPECT_EQ(explorer.Shown(), expected) << "climb " << climb;
        EXPECT_EQ(explorer.Lit(), PartsUnder(expected)) << "climb " << climb;
        // Climbing leaves the picked part unchanged.
        EXPECT_EQ(explorer.Picked(), picked);
    }

    // A generation more: the same ancestor's descendants there.
    ASSERT_EQ(GrowToGeneration(c.depth + 1), c.depth + 1);
    // Update recomputes the lit range for the deeper NEXT without a new click.
    explorer.Update(nullptr, 0);
    EXPECT_EQ(explorer.Lit(), PartsUnder(expected));

    // A click where no part lies ends the showing and empties the lit range.
    explorer.Click(-9000, -9000, pictures, view);
    explorer.Update(nullptr, 0);
    EXPECT_FALSE(explorer.Showing());
    EXPECT_TRUE(explorer.Lit().Empty());
}

TEST_F(Lineage, NewTransformsEndTheShowing)
{
    Grow(Compositions()[0]);
    const PART& part = SelectBuffer(NEXT)->items[0];
    const PartPicker::View view{1, 400, 400, 0.1f};
    LineageExplorer explorer;
    // With zoom 1 and origin 400, the first part's position lies at pixel (x + 400, y + 400). Two
    // pictures cover the two transforms' pictures 0 and 1.
    explorer.Click((part.x + 400), (part.y + 400), {{8, 8, 4, 4}, {8, 8, 4, 4}}, view);
    explorer.Update(nullptr, 0);
    ASSERT_TRUE(explorer.Showing());
    // Placing and growing a four-transform composition ends the showing at the next Update.
    Grow(Compositions()[2]);
    explorer.Update(nullptr, 0);
    EXPECT_FALSE(explorer.Showing());
}
