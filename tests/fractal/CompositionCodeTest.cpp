/*
 * These tests cover CompositionCode, a text code for a fractal composition: its seeds, generation,
 * view, palette shift, auto mode and tone mode, together with a PictureSetFingerprint of the
 * pictures it was made from. The fixture plays fake key frames through the real UpdateFrame and
 * lets the growth settle. Shown snapshots the global document bit for bit, so the tests can check
 * that Read followed by Show restores exactly what Capture saw. The tests cover the text layout of
 * versions 1, 2 and 4, refusal of mistyped or out-of-range codes with a one-line message, and
 * notes for other picture sets or unreachable generations.
 */
#include "tests/kit/FractalFixture.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "fractal/CompositionCode.h"
#include "fractal/PictureSetFingerprint.h"
#include "fractal/ToneMode.h"

namespace {

// One frame's input: keys held and wheel steps.
struct Press {
    // Keys held for the frame, and wheel steps, which may be negative.
    std::set<int> keys;
    int wheel = 0;
};

// Everything a code promises to reproduce, down to the bits. Transforms past
// transformCount keep whatever an earlier composition left there and are not drawn.
struct Shown {
    int32_t transformCount;
    std::vector<PART> transforms;
    std::vector<PALETTE_ENTRY> palette;
    std::vector<PART> parts;
    // The doubles are held as raw bits, so -0.0 differs from 0.0 and the comparison is exact
    // rather than numeric.
    uint64_t zoom, panX, panY, partScale;
    int32_t paletteShift;
    int32_t autoMode;
    bool tone;
    int32_t brightness;

    // Take reads the global document, the NEXT part buffer and toneMode. It copies only the
    // counted transforms and parts, and all 256 palette entries.
    static Shown Take()
    {
        const SPRITE& doc = document;
        const PART_BUFFER* next = SelectBuffer(NEXT);
        return {doc.transformCount,
                std::vector<PART>(doc.transforms, doc.transforms + doc.transformCount),
                std::vector<PALETTE_ENTRY>(doc.palette, doc.palette + 256),
                std::vector<PART>(next->items, next->items + next->count),
                std::bit_cast<uint64_t>(doc.zoom),
                std::bit_cast<uint64_t>(doc.panX),
                std::bit_cast<uint64_t>(doc.panY),
                std::bit_cast<uint64_t>(doc.partScale),
                doc.paletteShift,
                doc.autoMode,
                toneMode.on,
                toneMode.brightness};
    }

    bool operator==(const Shown& o) const
    {
        // Elements are compared byte for byte with memcmp, so floating members inside parts must
        // match bit for bit.
        auto same = [](const auto& a, const auto& b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
        };
        return transformCount == o.transformCount && same(transforms, o.transforms) && same(palette, o.palette) &&
               same(parts, o.parts) && zoom == o.zoom && panX == o.panX && panY == o.panY && partScale == o.partScale &&
               paletteShift == o.paletteShift && autoMode == o.autoMode && tone == o.tone && brightness == o.brightness;
    }
};

// Builds a fingerprint of n pictures named pix\p0.png onward, each with its own bytes. The
// fixture's three-picture print is the set that Show accepts without a note.
PictureSetFingerprint Fingerprint(int pictures)
{
    PictureSetFingerprint print;
    for (int i = 0; i < pictures; ++i) {
        std::string bytes = "picture bytes " + std::to_string(i);
        print.Add("pix\\p" + std::to_string(i) + ".png", bytes.data(), bytes.size());
    }
    return print;
}

class CompositionCodes : public FractalTest {
protected:
    PictureSetFingerprint pictures = Fingerprint(3);

    void SetUp() override
    {
        FractalTest::SetUp();
        AddPictures(3);
    }

    // One frame with the input held, once the key delay has passed.
    void Run(const Press& press)
    {
        fake.keys = press.keys;
        fake.wheel = press.wheel;
        // Setting frameTime one past nextKeyTime makes this frame act on the keys. Clearing them
        // afterwards leaves the frames in Settle with no input.
        frameTime = nextKeyTime + 1;
        UpdateFrame();
        fake.keys.clear();
        fake.wheel = 0;
    }

    // Frames without input until the growth has stopped by itself.
    void Settle()
    {
        for (int frame = 0; frame < 1000; ++frame) {
            // Growth has stopped when every generation begun is done and the NEXT buffer's
            // capacity has reached autoLimit. The 1000-frame bound turns a runaway into a failure
            // instead of a hang.
            if (document.generationsDone == document.generationsBegun && PartCapacity(NEXT) >= document.autoLimit)
                return;
            UpdateFrame();
        }
        FAIL() << "the growth did not stop";
    }

    void Play(const std::vector<Press>& presses)
    {
        for (const Press& press : presses) {
            Run(press);
            Settle();
        }
    }

    std::string CodeText()
    {
        std::string error;
        // Capture fails with a message when nothing is shown. The expectation reports it, and an
        // empty text is returned.
        std::optional<CompositionCode> code = CompositionCode::Capture(pictures, error);
        EXPECT_TRUE(code) << error;
        return code ? code->Text() : std::string();
    }

    // A valid code's text, as the window would give it.
    std::string SomeCode()
    {
        // N starts a new composition and B gives it new colours.
        Play({{{KEY_N}}, {{KEY_B}}});
        return CodeText();
    }

    // A valid code of version 1, as the program wrote them before it named its pictures
    // by content: the same composition's code with the whole set's count and hash.
    std::string SomeVersion1Code()
    {
        Play({{{KEY_N}}, {{KEY_B}}});
        std::string error;
        std::optional<CompositionCode> code = CompositionCode::Capture(pictures, error);
        EXPECT_TRUE(code) << error;
        if (!code)
            return {};
        // With byContent off, Text writes the version 1 form for the same composition.
        code->byContent = false;
        return code->Text();
    }
};

// One bad code and the start of the message that refuses it.
struct BadCode {
    const char* what;
    std::string text;
    const char* message;
};

} // namespace

TEST_F(CompositionCodes, ACodeShowsExactlyThePictureItWasTakenFromAndGivesItsOwnTextBack)
{
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::function<void()> afterwards;
    };
    // In these initialisers, {{KEY_N}} holds N with no wheel, {{}, 1} is one wheel step with no
    // key, and {{KEY_CTRL}, -1} holds Ctrl with one step down.
    const Case cases[] = {
        {"a new composition", {{{KEY_N}}}, nullptr},
        {"new colours twice", {{{KEY_N}}, {{KEY_B}}, {{KEY_B}}}, nullptr},
        {"new colours, shifted, grown on by Tab",
         {{{KEY_N}}, {{KEY_B}}, {{KEY_SPACE}}, {{KEY_SPACE}}, {{KEY_TAB}}},
         nullptr},
        {"zoomed and parts resized, then new colours",
         {{{KEY_N}}, {{}, 1}, {{KEY_CTRL}, -1}, {{KEY_B}}, {{KEY_CTRL, KEY_SPACE}}},
         nullptr},
        {"tone mode, brighter three times",
         {{{KEY_N}}, {{KEY_T}}, {{KEY_CTRL, KEY_B}}, {{KEY_CTRL, KEY_B}}, {{KEY_CTRL, KEY_B}}},
         nullptr},
        {"tone mode, darker, then new colours", {{{KEY_N}}, {{KEY_T}}, {{KEY_SHIFT, KEY_B}}, {{KEY_B}}}, nullptr},
        {"tone mode on and off again", {{{KEY_N}}, {{KEY_T}}, {{KEY_CTRL, KEY_B}}, {{KEY_T}}}, nullptr},
        {"a view of doubles with every bit in use",
         {{{KEY_N}}, {{KEY_N}}},
         [] {
             // Values such as 1/3, nextafter neighbours and 1e-300 use every bit of the fraction,
             // so any lossy encoding of the view would change the snapshot.
             document.autoMode = 0;
             document.zoom = 1.0 / 3.0;
             document.panX = -std::nextafter(123.456, 0.0);
             document.panY = 1e-300;
             document.partScale = std::nextafter(0.04, 1.0);
             document.paletteShift = 255;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Play(c.presses);
        if (c.afterwards)
            c.afterwards();
        const Shown before = Shown::Take();
        const std::string text = CodeText();

        // Something else on the screen first, so that nothing is left over from before.
        Play({{{KEY_N}}, {{KEY_B}}});
        ASSERT_FALSE(Shown::Take() == before);

        std::string error;
        std::optional<CompositionCode> code = CompositionCode::Read(text, error);
        ASSERT_TRUE(code) << error;
        // An empty note means the pictures matched. The document must then equal the snapshot, and
        // capturing again must give the same text.
        EXPECT_EQ(code->Show(pictures), "");
        EXPECT_TRUE(Shown::Take() == before);
        EXPECT_EQ(CodeText(), text);
    }
}

TEST_F(CompositionCodes, TheTextHasTheHeadTheGroupsAndOnlyLettersDigitsAndDashes)
{
    // A composition of seeds whose pictures the set knows by content: version 4.
    const std::string text = SomeCode();
    // 123 characters: the 3-character head, then 15 groups of a dash and 7 characters, so the
    // dashes fall at 3, 11, 19 and so on.
    ASSERT_EQ(text.size(), 123u);
    EXPECT_EQ(text.substr(0, 4), "VN4-");
    for (size_t i = 3; i < text.size(); ++i) {
        if ((i - 3) % 8 == 0)
            EXPECT_EQ(text[i], '-') << i;
        else
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i])) || std::isupper(text[i])) << i;
    }
}

TEST_F(CompositionCodes, EveryFieldComesBackFromTheTextBitForBit)
{
    CompositionCode code;
    code.seeds = {1000000, 1, 654321};
    code.pictures.count = 65535;
    code.pictures.hash = 0xDEADBEEF;
    code.generation = 2;
    // The ends of the window's reach, one with every bit of its fraction set.
    code.zoom = std::nextafter(2 * leastCodeZoom, 0.0);
    // Negative zero equals 0.0 under ==, so its sign is checked with signbit below.
    code.panX = -0.0;
    code.panY = -greatestPan;
    code.partScale = greatestPartScale;
    code.paletteShift = 255;
    code.autoMode = false;
    std::string error;
    std::optional<CompositionCode> back = CompositionCode::Read(code.Text(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Text(), code.Text());
    EXPECT_EQ(back->seeds.transform, 1000000);
    EXPECT_EQ(back->seeds.mutation, 1);
    EXPECT_EQ(back->seeds.palette, 654321);
    EXPECT_EQ(back->pictures, code.pictures);
    EXPECT_EQ(back->generation, 2);
    // Compared as bits, because the value sits just under a power of two and a rounding error of
    // one unit would still look close.
    EXPECT_EQ(std::bit_cast<uint64_t>(back->zoom), std::bit_cast<uint64_t>(code.zoom));
    EXPECT_TRUE(std::signbit(back->panX));
    EXPECT_EQ(back->panY, code.panY);
    EXPECT_EQ(back->partScale, code.partScale);
    EXPECT_EQ(back->paletteShift, 255);
    EXPECT_FALSE(back->autoMode);
}

TEST_F(CompositionCodes, ToneModeWritesVersionTwoWithItsBrightnessAndAPictureWithoutItKeepsVersionOne)
{
    CompositionCode code;
    code.seeds = {5, 6, 7};
    code.generation = 3;
    const std::string plain = code.Text();
    code.tone = true;
    // Every brightness from -12 to 12 must round-trip; 13 and -13 are refused elsewhere. A version
    // 2 code is 99 characters: the head plus 12 groups of 8.
    for (int32_t brightness : {-12, -1, 0, 1, 12}) {
        SCOPED_TRACE(brightness);
        code.brightness = brightness;
        const std::string text = code.Text();
        ASSERT_EQ(text.size(), 99u);
        EXPECT_EQ(text.substr(0, 4), "VN2-");
        for (size_t i = 3; i < text.size(); ++i) {
            if ((i - 3) % 8 == 0) {
                EXPECT_EQ(text[i], '-') << i;
            }
        }
        std::string error;
        std::optional<CompositionCode> back = CompositionCode::Read(text, error);
        ASSERT_TRUE(back) << error;
        EXPECT_TRUE(back->tone);
        EXPECT_EQ(back->brightness, brightness);
        EXPECT_EQ(back->seeds.palette, 7);
        EXPECT_EQ(back->generation, 3);
        EXPECT_EQ(back->Text(), text);
    }
    // Without tone mode the brightness is no part of the code: version 1, as before.
    code.tone = false;
    EXPECT_EQ(code.Text(), plain);
    EXPECT_EQ(plain.substr(0, 4), "VN1-");
    std::string error;
    std::optional<CompositionCode> back = CompositionCode::Read(plain, error);
    ASSERT_TRUE(back) << error;
    EXPECT_FALSE(back->tone);
    EXPECT_EQ(back->brightness, 0);
}

TEST_F(CompositionCodes, EveryChangeOfACharacterOfAVersionTwoCodeIsRefused)
{
    CompositionCode code;
    code.seeds = {123, 456, 789};
    code.tone = true;
    code.brightness = -5;
    const std::string text = code.Text();
    std::string error;
    for (size_t i = 0; i < text.size(); ++i) {
        // Every position is replaced by each other character of this set, and each result must be
        // refused.
        for (char c : std::string("0123456789ABCDEFGHJKMNPQRSTVWXYZ-")) {
            if (c == text[i])
                continue;
            std::string changed = text;
            changed[i] = c;
            EXPECT_FALSE(CompositionCode::Read(changed, error)) << changed;
        }
    }
}

TEST_F(CompositionCodes, LowerCaseReadsAsUpperCase)
{
    // Codes of version 1 and of version 4 alike.
    for (const std::string& text : {SomeVersion1Code(), SomeCode()}) {
        SCOPED_TRACE(text.substr(0, 3));
        std::string lower = text;
        std::string mixed = text;
        for (size_t i = 0; i < text.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            // The mixed text lowers only the odd positions.
            if (i % 2)
                mixed[i] = lower[i];
        }
        for (const std::string& t : {lower, mixed}) {
            std::string error;
            std::optional<CompositionCode> code = CompositionCode::Read(t, error);
            ASSERT_TRUE(code) << t << ": " << error;
            EXPECT_EQ(code->Text(), text);
        }
    }
}

TEST_F(CompositionCodes, EveryChangeOfOneCharacterAndEverySwapOfNeighboursIsRefused)
{
    // Codes of version 1 and of version 4 alike.
    for (const std::string& text : {SomeVersion1Code(), SomeCode()}) {
        SCOPED_TRACE(text.substr(0, 3));
        // Lower case, '_' and space are tried as well as code characters.
        const std::string allowed = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_ ";
        std::string error;
        for (size_t i = 0; i < text.size(); ++i) {
            for (char c : allowed) {
                // A lower-case letter that reads as the character already there would be accepted,
                // so it is skipped.
                if (std::toupper(static_cast<unsigned char>(c)) == text[i] || c == text[i])
                    continue;
                std::string changed = text;
                changed[i] = c;
                EXPECT_FALSE(CompositionCode::Read(changed, error)) << changed;
            }
            // Equal neighbours would give back the same text, so only differing pairs are swapped.
            if (i + 1 < text.size() && text[i] != text[i + 1]) {
                std::string swapped = text;
                std::swap(swapped[i], swapped[i + 1]);
                EXPECT_FALSE(CompositionCode::Read(swapped, error)) << swapped;
            }
        }
    }
}

TEST_F(CompositionCodes, BadCodesAreRefusedWithAMessageAndTheDocumentStaysAsItWas)
{
    // Codes of both versions the program writes: of version 1 (version 2 with tone) and
    // of version 4.
    const std::string version1 = SomeVersion1Code();
    const std::string version4 = SomeCode();
    const std::string shown = CodeText();
    std::string error;
    // A transform seed that gives 3 transforms: 3^16 parts are more than any generation has.
    const int32_t threeTransforms = FindSeed({{3, 1}});
    ASSERT_NE(threeTransforms, 0);
    std::mt19937 random(7);
    std::string garbage(10240, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    // The head plus 10236 letters is 10240 characters, so the text reads as a code that is far too
    // long.
    std::string garbageWithHead = "VN1-" + std::string(10236, 'A');
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // A version 1 text is shorter than versions 2 and 4 expect, so it reads as incomplete under
    // their heads. A version 4 text is longer than version 1 allows.
    const BadCode betweenVersions[] = {
        {"a version 1 text under version 2's head", "VN2" + version1.substr(3), "The code is incomplete"},
        {"a version 1 text under version 4's head", "VN4" + version1.substr(3), "The code is incomplete"},
        {"a version 4 text under version 1's head", "VN1" + version4.substr(3), "The code is too long"},
    };
    const Shown before = Shown::Take();
    const auto refused = [&](const BadCode& c) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(CompositionCode::Read(c.text, error));
        // rfind at 0 checks that the error begins with the message. It must also fit on one line
        // in under 80 characters.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_LT(error.size(), 80u);
    };
    for (const BadCode& c : betweenVersions)
        refused(c);
    for (const std::string& good : {version1, version4}) {
        SCOPED_TRACE(good.substr(0, 3));
        // Dereferenced without a check, because the codes were just made by the program.
        const CompositionCode valid = *CompositionCode::Read(good, error);
        auto with = [&](const std::function<void(CompositionCode&)>& change) {
            CompositionCode code = valid;
            change(code);
            return code.Text();
        };
        std::string checkChanged = good;
        // The last character is set to '0', or to '1' when it already is '0', so it always
        // changes.
        checkChanged.back() = checkChanged.back() == '0' ? '1' : '0';

        const BadCode cases[] = {
            {"empty", "", "The code is empty"},
            {"only the first letter", "V", "The code is incomplete"},
            {"truncated", good.substr(0, good.size() - 1), "The code is incomplete"},
            {"truncated at a group", good.substr(0, 44), "The code is incomplete"},
            {"one character more", good + "A", "The code is too long"},
            {"the check character changed", checkChanged, "The code is mistyped"},
            {"a dash moved", good.substr(0, 3) + good.substr(4, 1) + "-" + good.substr(5), "The code is mistyped"},
            {"a space inside it", good.substr(0, 20) + " " + good.substr(20), "The code is too long"},
            {"unknown version", "VN9" + good.substr(3), "Unknown code version 9"},
            {"brightness past the brightest", with([](CompositionCode& c) {
                 c.tone = true;
                 c.brightness = 13;
             }),
             "The code has a brightness"},
            {"brightness past the darkest", with([](CompositionCode& c) {
                 c.tone = true;
                 c.brightness = -13;
             }),
             "The code has a brightness"},
            {"another program's text", "Hello, world", "This is not a Vornaly code"},
            {"transform seed 0", with([](CompositionCode& c) { c.seeds.transform = 0; }), "The code has a seed"},
            {"mutation seed past 1000000", with([](CompositionCode& c) { c.seeds.mutation = 1000001; }),
             "The code has a seed"},
            {"generation 0", with([](CompositionCode& c) { c.generation = 0; }), "The code has a generation"},
            {"generation 25", with([](CompositionCode& c) { c.generation = 25; }), "The code has a generation"},
            {"more parts than a generation may have", with([&](CompositionCode& c) {
                 c.seeds.transform = threeTransforms;
                 c.generation = 16;
             }),
             "The code has a generation"},
            {"zoom NaN", with([&](CompositionCode& c) { c.zoom = nan; }), "The code has a zoom"},
            {"zoom infinite", with([&](CompositionCode& c) { c.zoom = inf; }), "The code has a zoom"},
            {"zoom 0", with([](CompositionCode& c) { c.zoom = 0; }), "The code has a zoom"},
            {"zoom negative", with([](CompositionCode& c) { c.zoom = -1; }), "The code has a zoom"},
            {"part size minus infinity", with([&](CompositionCode& c) { c.partScale = -inf; }),
             "The code has a part size"},
            {"panX NaN", with([&](CompositionCode& c) { c.panX = nan; }), "The code has a view position"},
            {"panY infinite", with([&](CompositionCode& c) { c.panY = inf; }), "The code has a view position"},
            // Finite, but beyond anything the window can show: the picture would be black.
            {"zoom 1e300", with([](CompositionCode& c) { c.zoom = 1e300; }),
             "The code has a zoom of 1e+300, outside 5e-05 to 1e+09"},
            {"zoom 1e-300", with([](CompositionCode& c) { c.zoom = 1e-300; }), "The code has a zoom of 1e-300"},
            {"zoom subnormal", with([](CompositionCode& c) { c.zoom = std::numeric_limits<double>::denorm_min(); }),
             "The code has a zoom"},
            {"zoom just past the greatest",
             with([&](CompositionCode& c) { c.zoom = std::nextafter(greatestZoom, inf); }), "The code has a zoom"},
            {"zoom just under the least", with([](CompositionCode& c) { c.zoom = std::nextafter(leastCodeZoom, 0.0); }),
             "The code has a zoom"},
            {"part size 1e300", with([](CompositionCode& c) { c.partScale = 1e300; }),
             "The code has a part size of 1e+300, outside 1e-09 to 1e+12"},
            {"part size 1e-300", with([](CompositionCode& c) { c.partScale = 1e-300; }), "The code has a part size"},
            {"part size subnormal", with([](CompositionCode& c) { c.partScale = 4e-320; }), "The code has a part size"},
            {"panX 1e300", with([](CompositionCode& c) { c.panX = 1e300; }),
             "The code has a view position of 1e+300, outside -1e+08 to 1e+08"},
            {"panX -1e300", with([](CompositionCode& c) { c.panX = -1e300; }), "The code has a view position"},
            {"panY 1e30", with([](CompositionCode& c) { c.panY = 1e30; }), "The code has a view position of 1e+30"},
            {"panY just past the greatest",
             with([&](CompositionCode& c) { c.panY = std::nextafter(greatestPan, inf); }),
             "The code has a view position"},
            {"10 kB of garbage", garbage, "This is not a Vornaly code"},
            {"10 kB after the head", garbageWithHead, "The code is too long"},
        };

        for (const BadCode& c : cases)
            refused(c);
    }
    // No refusal may have touched the document or what a fresh capture gives.
    EXPECT_TRUE(Shown::Take() == before);
    EXPECT_EQ(CodeText(), shown);
}

TEST_F(CompositionCodes, SpacesAndLineBreaksAroundACodeAreNoPartOfIt)
{
    // Codes of version 1 and of version 4 alike.
    for (const std::string& good : {SomeVersion1Code(), SomeCode()}) {
        SCOPED_TRACE(good.substr(0, 3));
        const std::string around[] = {" ", "  ", "\n", "\r\n", "\t", " \r\n\t "};
        for (const std::string& before : around) {
            for (const std::string& after : around) {
                SCOPED_TRACE("[" + before + "] [" + after + "]");
                std::string error;
                std::optional<CompositionCode> code = CompositionCode::Read(before + good + after, error);
                ASSERT_TRUE(code) << error;
                EXPECT_EQ(code->Text(), good);
            }
        }
    }
    std::string error;
    // A code of nothing but spaces and line breaks is treated as empty.
    EXPECT_FALSE(CompositionCode::Read(" \r\n\t ", error));
    EXPECT_EQ(error, "The code is empty");
}

TEST_F(CompositionCodes, ViewsAtTheEndsOfTheWindowsReachRead)
{
    struct Case {
        const char* what;
        double zoom, panX, panY, partScale;
    };
    const Case cases[] = {
        {"the least zoom at the least window scale", leastCodeZoom, 0, 0, 1},
        {"the least zoom at window scale 1", leastZoom, 0, 0, 1},
        {"the greatest zoom", greatestZoom, 0, 0, 1},
        {"the greatest pans", 0.5, greatestPan, -greatestPan, 1},
        {"the least part size", 0.5, 0, 0, leastPartScale},
        {"the greatest part size", 0.5, 0, 0, greatestPartScale},
    };
    // Codes of version 1 and of version 4 alike.
    for (const std::string& text : {SomeVersion1Code(), SomeCode()}) {
        SCOPED_TRACE(text.substr(0, 3));
        std::string error;
        // Each case changes only the view of a valid code, so any refusal comes from the view
        // alone.
        const CompositionCode valid = *CompositionCode::Read(text, error);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CompositionCode code = valid;
            code.zoom = c.zoom;
            code.panX = c.panX;
            code.panY = c.panY;
            code.partScale = c.partScale;
            std::optional<CompositionCode> back = CompositionCode::Read(code.Text(), error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(back->Text(), code.Text());
        }
    }
}

TEST_F(CompositionCodes, ACodeFromOtherPicturesStillDrawsAndSaysSoInOneLine)
{
    const std::string text = SomeVersion1Code();
    ASSERT_EQ(text.substr(0, 4), "VN1-");
    std::string error;
    const CompositionCode code = *CompositionCode::Read(text, error);

    // The document now has five pictures while the code remembers three. It must still be drawn,
    // to the code's generation, with a note naming both counts.
    AddPictures(2);
    const PictureSetFingerprint five = Fingerprint(5);
    const std::string note = code.Show(five);
    EXPECT_NE(note, "");
    EXPECT_EQ(note.find('\n'), std::string::npos);
    EXPECT_NE(note.find("3 pictures"), std::string::npos) << note;
    EXPECT_NE(note.find("5 pictures"), std::string::npos) << note;
    EXPECT_EQ(GenerationDepth(), code.generation);
    EXPECT_GT(SelectBuffer(NEXT)->count, 0);

    // The same count with other bytes is another picture set too.
    PictureSetFingerprint renamed;
    for (int i = 0; i < 3; ++i)
        renamed.Add("pix\\q" + std::to_string(i) + ".png", "x", 1);
    EXPECT_NE(code.Show(renamed), "");
}

TEST_F(CompositionCodes, ACodeWhoseGenerationCannotBeHadDrawsWhatCanBeGrownAndSaysSo)
{
    // Codes of version 1 and of version 4 alike.
    for (const std::string& text : {SomeVersion1Code(), SomeCode()}) {
        SCOPED_TRACE(text.substr(0, 3));
        std::string error;
        CompositionCode code = *CompositionCode::Read(text, error);
        // Shown once as it is, for its number of transforms.
        code.Show(pictures);
        code.generation = 5;
        // Room for the second generation, not the third.
        partAllocationLimit = document.transformCount * document.transformCount;
        const std::string note = code.Show(pictures);
        EXPECT_NE(note.find("grown to generation"), std::string::npos) << note;
        EXPECT_NE(note.find("generation 2 of 5"), std::string::npos) << note;
        EXPECT_EQ(GenerationDepth(), 2);
        // Restored so that later cases grow freely.
        partAllocationLimit = -1;
    }
}

TEST_F(CompositionCodes, NoCodeIsTakenOfADocumentThatShowsNoComposition)
{
    // Pictures are loaded but nothing has been played, so there is no composition to capture.
    std::string error;
    EXPECT_FALSE(CompositionCode::Capture(pictures, error));
    EXPECT_NE(error, "");
}

TEST(PictureSetFingerprints, NamesBytesAndOrderAllCount)
{
    auto of = [](const std::vector<std::pair<std::string, std::string>>& pictures) {
        PictureSetFingerprint print;
        for (const auto& [name, bytes] : pictures)
            print.Add(name, bytes.data(), bytes.size());
        return print;
    };
    const PictureSetFingerprint base = of({{"a.png", "123"}, {"b.png", "45"}});
    // Two pictures give a count of 2. Each later variation changes one thing from the base.
    EXPECT_EQ(base.count, 2u);
    EXPECT_EQ(of({{"a.png", "123"}, {"b.png", "45"}}), base);
    EXPECT_NE(of({{"a.png", "123"}, {"c.png", "45"}}).hash, base.hash);
    EXPECT_NE(of({{"a.png", "123"}, {"b.png", "46"}}).hash, base.hash);
    EXPECT_NE(of({{"b.png", "45"}, {"a.png", "123"}}).hash, base.hash);
    // "a.png" and "123" followed by "b.png" and "45" concatenate like this pair, so the hash must
    // keep the boundaries between names and bytes.
    EXPECT_NE(of({{"a.png", "12"}, {"3b.png", "45"}}).hash, base.hash);
    // Dropping a picture changes the count, so the prints differ.
    EXPECT_FALSE(of({{"a.png", "123"}}) == base);
}
