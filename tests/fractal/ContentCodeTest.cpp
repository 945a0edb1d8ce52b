#include "tests/kit/FractalFixture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drawing/gfxSprite.h"
#include "fractal/CompositionCode.h"
#include "fractal/PictureSetFingerprint.h"
#include "fractal/ToneMode.h"
#include "tests/kit/NamedPicture.h"

namespace {

// What a part draws: its placement and colour, the content of the picture it shows and
// that picture's blend, whatever position the picture has in the set.
struct DrawnPart {
    PART part;
    uint32_t content;
    bool additive;
};

std::vector<DrawnPart> DrawnParts(const PictureSetFingerprint& set)
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    std::vector<DrawnPart> parts;
    for (int32_t i = 0; i < next->count; ++i) {
        DrawnPart p{next->items[i], 0, document.DrawnAdditive(next->items[i].picture)};
        p.content = set.contents.at(static_cast<size_t>(document.SourcePicture(p.part.picture)));
        p.part.picture = 0;
        parts.push_back(p);
    }
    return parts;
}

bool SameDrawing(const std::vector<DrawnPart>& a, const std::vector<DrawnPart>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].part, &b[i].part, sizeof(PART)) != 0 || a[i].content != b[i].content ||
            a[i].additive != b[i].additive)
            return false;
    return true;
}

// The window's pictures: the first additive, the second alpha-blended, and so on, as
// start-up registers them, so that a picture found at another place has the other blend.
class ContentCode : public FractalTest {
protected:
    PictureSetFingerprint six = SetOf(SixPictures());

    void SetUp() override
    {
        FractalTest::SetUp();
        Register(6);
    }

    // Registers pictures up to `count` in all.
    void Register(int count)
    {
        for (int i = registry->GraphicsCount(); i < count; ++i) {
            registry->AddGraphics(("pix\\p" + std::to_string(i) + ".png").c_str(), 0, 0, 0, 32, 32, 0, 0, 0);
            registry->GetGraphics(i)->sprite->SetBlendMode(i % 2 != 0 ? BLEND_ALPHA : BLEND_ADDITIVE);
        }
    }

    // The code of the composition of these seeds, grown to generation 4, captured from the set.
    CompositionCode SeedCode(const StreamSeeds& seeds, const PictureSetFingerprint& set)
    {
        document.Generate(GEN_ALL, seeds);
        GrowToGeneration(4);
        std::string error;
        std::optional<CompositionCode> code = CompositionCode::Capture(set, error);
        EXPECT_TRUE(code) << error;
        return code.value_or(CompositionCode{});
    }

    // The pictures of the six the document's transforms show.
    std::vector<bool> UsedPictures() const
    {
        std::vector<bool> used(6, false);
        for (int32_t i = 0; i < document.transformCount; ++i)
            used.at(static_cast<size_t>(document.SourcePicture(document.transforms[i].picture))) = true;
        return used;
    }
};

// Seeds of compositions of two to five transforms, some with a picture on two transforms.
const StreamSeeds someSeeds[] = {{5, 6, 7}, {11, 22, 33}, {900, 1, 77}, {3, 7, 1}, {123456, 654321, 42}};

} // namespace

TEST_F(ContentCode, ACompositionOfSeedsHasAVersion4CodeOfOneLineThatReadsBackToIt)
{
    for (const StreamSeeds& seeds : someSeeds) {
        const CompositionCode code = SeedCode(seeds, six);
        const std::string text = code.Text();
        SCOPED_TRACE(text);
        EXPECT_TRUE(code.byContent);
        EXPECT_EQ(text.substr(0, 4), "VN4-");
        ASSERT_EQ(text.size(), 123u);
        for (size_t i = 3; i < text.size(); ++i) {
            if ((i - 3) % 8 == 0)
                EXPECT_EQ(text[i], '-') << i;
            else
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i])) || std::isupper(text[i])) << i;
        }
        EXPECT_EQ(code.pictures.count, 6u);
        for (int32_t i = 0; i < document.transformCount; ++i) {
            const int32_t picture = document.transforms[i].picture;
            EXPECT_EQ(code.pictureContents[i], six.contents[static_cast<size_t>(picture)]);
            EXPECT_EQ(code.pictureAdditive[i], picture % 2 == 0);
        }
        std::string error;
        std::optional<CompositionCode> read = CompositionCode::Read(text, error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->Text(), text);
    }
}

TEST_F(ContentCode, EveryFieldComesBackFromTheTextBitForBit)
{
    CompositionCode code;
    code.byContent = true;
    code.seeds = {1, 1, 654321};
    code.pictures.count = 65535;
    code.generation = 2;
    // The ends of the window's reach, one with every bit of its fraction set.
    code.zoom = std::nextafter(2 * leastCodeZoom, 0.0);
    code.panX = -0.0;
    code.panY = -greatestPan;
    code.partScale = greatestPartScale;
    code.paletteShift = 255;
    code.autoMode = false;
    code.tone = true;
    code.brightness = -12;
    for (int i = 0; i < 5; ++i) {
        code.pictureContents[i] = 0xFFFFFFFFu - static_cast<uint32_t>(i);
        code.pictureAdditive[i] = i % 2 == 0;
    }
    // A transform seed of five transforms, so that every picture is written: the code
    // then names the fifth.
    while (code.MissingPictures(PictureSetFingerprint{}).find("FFFFFFFB") == std::string::npos)
        ASSERT_LT(++code.seeds.transform, 1000);
    std::string error;
    std::optional<CompositionCode> back = CompositionCode::Read(code.Text(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Text(), code.Text());
    EXPECT_TRUE(back->byContent);
    EXPECT_FALSE(back->varied);
    EXPECT_EQ(back->seeds.transform, code.seeds.transform);
    EXPECT_EQ(back->seeds.mutation, 1);
    EXPECT_EQ(back->seeds.palette, 654321);
    EXPECT_EQ(back->pictures.count, 65535u);
    EXPECT_EQ(back->generation, 2);
    EXPECT_EQ(std::bit_cast<uint64_t>(back->zoom), std::bit_cast<uint64_t>(code.zoom));
    EXPECT_TRUE(std::signbit(back->panX));
    EXPECT_EQ(back->panY, code.panY);
    EXPECT_EQ(back->partScale, code.partScale);
    EXPECT_EQ(back->paletteShift, 255);
    EXPECT_FALSE(back->autoMode);
    EXPECT_TRUE(back->tone);
    EXPECT_EQ(back->brightness, -12);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back->pictureContents[i], code.pictureContents[i]) << i;
        EXPECT_EQ(back->pictureAdditive[i], code.pictureAdditive[i]) << i;
    }
}

// The same parts grow, each showing the same picture with the same blend, after
// pictures are added, removed (other than its own), renamed or put in another order;
// and the code taken again is the same text.
TEST_F(ContentCode, DrawsTheSamePartsWhateverElseTheSetHolds)
{
    struct Change {
        const char* what;
        std::function<std::vector<NamedPicture>(const std::vector<bool>& used)> pictures;
    };
    const Change changes[] = {
        {"the same set", [](const std::vector<bool>&) { return SixPictures(); }},
        {"in the reverse order",
         [](const std::vector<bool>&) {
             std::vector<NamedPicture> p = SixPictures();
             std::reverse(p.begin(), p.end());
             return p;
         }},
        {"two pictures added in front",
         [](const std::vector<bool>&) {
             std::vector<NamedPicture> p = SixPictures();
             p.insert(p.begin(), {{"new-a.png", "a new picture"}, {"new-b.png", "another new picture"}});
             return p;
         }},
        {"one picture added at the end",
         [](const std::vector<bool>&) {
             std::vector<NamedPicture> p = SixPictures();
             p.push_back({"new.png", "a new picture"});
             return p;
         }},
        {"every picture renamed",
         [](const std::vector<bool>&) {
             std::vector<NamedPicture> p = SixPictures();
             for (NamedPicture& picture : p)
                 picture.name = "renamed-" + picture.name;
             return p;
         }},
        {"the pictures it does not use removed",
         [](const std::vector<bool>& used) {
             std::vector<NamedPicture> p;
             for (size_t i = 0; i < 6; ++i)
                 if (used[i])
                     p.push_back(SixPictures()[i]);
             return p;
         }},
        {"one picture it does not use removed, one added",
         [](const std::vector<bool>& used) {
             std::vector<NamedPicture> p = SixPictures();
             const auto unused = std::find(used.begin(), used.end(), false) - used.begin();
             p.erase(p.begin() + unused);
             p.push_back({"new.png", "a new picture"});
             return p;
         }},
    };
    // Each composition made, as N makes it, from the six pictures the window has.
    struct Made {
        std::string text;
        std::vector<DrawnPart> drawn;
        int32_t transforms;
        std::vector<bool> used;
    };
    std::vector<Made> made;
    for (const StreamSeeds& seeds : someSeeds) {
        const CompositionCode code = SeedCode(seeds, six);
        made.push_back({code.Text(), DrawnParts(six), document.transformCount, UsedPictures()});
        ASSERT_NE(std::find(made.back().used.begin(), made.back().used.end(), false), made.back().used.end());
    }
    // Then two pictures more, for the sets that have more.
    Register(8);
    for (const Made& m : made) {
        const std::string& text = m.text;
        const std::vector<DrawnPart>& original = m.drawn;
        const int32_t transforms = m.transforms;
        const std::vector<bool>& used = m.used;
        for (const Change& change : changes) {
            SCOPED_TRACE(text + ", " + change.what);
            const PictureSetFingerprint set = SetOf(change.pictures(used));
            // Something else first, so that nothing is left over from before.
            document.Generate(GEN_ALL, {77, 88, 99});
            std::string error;
            std::optional<CompositionCode> read = CompositionCode::Read(text, error);
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(read->MissingPictures(set), "");
            EXPECT_EQ(read->Show(set), "");
            EXPECT_EQ(document.transformCount, transforms);
            EXPECT_EQ(GenerationDepth(), 4);
            EXPECT_TRUE(SameDrawing(DrawnParts(set), original));
            std::optional<CompositionCode> again = CompositionCode::Capture(set, error);
            ASSERT_TRUE(again) << error;
            EXPECT_EQ(again->Text(), text);
        }
    }
}

TEST_F(ContentCode, AMissingPictureIsNamedAndNothingIsDrawn)
{
    for (const StreamSeeds& seeds : someSeeds) {
        const CompositionCode code = SeedCode(seeds, six);
        SCOPED_TRACE(code.Text());
        const int32_t picture = document.transforms[0].picture;
        std::vector<NamedPicture> without = SixPictures();
        const std::string name = without[static_cast<size_t>(picture)].name;
        without.erase(without.begin() + picture);
        char hash[16];
        std::snprintf(hash, sizeof hash, "%08X", six.contents[static_cast<size_t>(picture)]);

        const std::vector<bool> used = UsedPictures();
        const PictureSetFingerprint set = SetOf(without);
        // By name where a set that had it is known, by content hash otherwise.
        EXPECT_EQ(code.MissingPictures(set, six), "A picture of the code is missing: " + name + " (" + hash + ")");
        EXPECT_EQ(code.MissingPictures(set), std::string("A picture of the code is missing: content ") + hash);
        EXPECT_EQ(code.Show(set), code.MissingPictures(set));
        EXPECT_EQ(PartCapacity(NEXT), 0);
        EXPECT_EQ(GenerationDepth(), 0);
        // With none of its pictures, each is named once.
        const std::string none = code.MissingPictures(SetOf({{"other.png", "other bytes"}}), six);
        EXPECT_EQ(none.rfind(std::count(used.begin(), used.end(), true) == 1 ? "A picture of the code is missing: "
                                                                             : "Pictures of the code are missing: ",
                             0),
                  0u)
            << none;
        EXPECT_NE(none.find(name), std::string::npos) << none;
    }
}

// A picture set whose contents are unknown (as no program that loads pictures makes it)
// gives the code that names the set by its count and hash, as before.
TEST_F(ContentCode, ACompositionWhosePicturesHaveNoKnownContentKeepsAVersion1Code)
{
    PictureSetFingerprint unknown;
    unknown.count = 6;
    unknown.hash = 0x12345678;
    const CompositionCode code = SeedCode({5, 6, 7}, unknown);
    EXPECT_FALSE(code.byContent);
    EXPECT_EQ(code.pictures, unknown);
    EXPECT_EQ(code.Text().substr(0, 4), "VN1-");
    EXPECT_EQ(code.Text().size(), 91u);
}

// Each change of one character and each swap of two neighbours is refused; a code out
// of what the program writes is refused with its reason.
TEST_F(ContentCode, RefusesMistypedCodesAndCodesOutOfRange)
{
    const CompositionCode code = SeedCode({11, 22, 33}, six);
    const std::string text = code.Text();
    std::string error;
    for (size_t i = 0; i < text.size(); ++i) {
        for (char c : std::string("0123456789ABCDEFGHJKMNPQRSTVWXYZ-_ ")) {
            if (c == text[i])
                continue;
            std::string changed = text;
            changed[i] = c;
            EXPECT_FALSE(CompositionCode::Read(changed, error)) << changed;
        }
        if (i + 1 < text.size() && text[i] != text[i + 1]) {
            std::string swapped = text;
            std::swap(swapped[i], swapped[i + 1]);
            EXPECT_FALSE(CompositionCode::Read(swapped, error)) << swapped;
        }
    }

    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    auto with = [&](const std::function<void(CompositionCode&)>& change) {
        CompositionCode changed = code;
        change(changed);
        return changed.Text();
    };
    const Case cases[] = {
        {"truncated", text.substr(0, text.size() - 1), "The code is incomplete"},
        {"truncated at a group", text.substr(0, 59), "The code is incomplete"},
        {"one character more", text + "A", "The code is too long"},
        {"a version 1 length under its head", text.substr(0, 91), "The code is incomplete"},
        {"under version 2's head", "VN2" + text.substr(3), "The code is too long"},
        {"under version 3's head", "VN3" + text.substr(3), "The code is mistyped"},
        {"transform seed 0", with([](CompositionCode& c) { c.seeds.transform = 0; }), "The code has a seed"},
        {"palette seed past 1000000", with([](CompositionCode& c) { c.seeds.palette = 1000001; }),
         "The code has a seed"},
        {"generation 0", with([](CompositionCode& c) { c.generation = 0; }), "The code has a generation"},
        {"generation 31", with([](CompositionCode& c) { c.generation = 31; }), "The code has a generation"},
        {"zoom 0", with([](CompositionCode& c) { c.zoom = 0; }), "The code has a zoom of 0"},
        {"panX NaN", with([](CompositionCode& c) { c.panX = std::nan(""); }), "The code has a view position"},
        {"brightness past the brightest", with([](CompositionCode& c) {
             c.tone = true;
             c.brightness = 13;
         }),
         "The code has a brightness"},
        {"picture count 0", with([](CompositionCode& c) { c.pictures.count = 0; }),
         "The code is not one that Vornaly writes"},
    };
    const std::string before = CompositionCode::Capture(six, error)->Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(CompositionCode::Read(c.text, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(CompositionCode::Capture(six, error)->Text(), before);
}

// Version-4 codes as the program wrote them on the day each row was added, with the
// fields they hold and what they grow to from the six pictures in another order: every
// later build reads them to the same fields and grows the very same parts.
TEST_F(ContentCode, GoldenCodesReadToTheirFieldsAndGrowTheSamePartsAsTheDayTheyWereWritten)
{
    struct Row {
        const char* text;
        StreamSeeds seeds;
        uint32_t pictureCount;
        int32_t generation;
        bool tone;
        int32_t brightness;
        uint32_t contents[5];
        int32_t transformCount;
        int32_t parts;
        uint64_t partsHash;
    };
    const Row rows[] = {
        // Made by N from the six pictures, grown to generation 5.
        {"VN4-0005000-6000700-32KZR00-0000000-0000000-0000000-0000000-000000Z-W8YQ18Y-Q18YR0G-0S7CE9X-F4XHRTZ-WKP73BY-"
         "0000000-000000W",
         {5, 6, 7},
         6,
         5,
         false,
         0,
         {0xC9D8E4F5u, 0xC9D8E35Fu, 0xC9D8E35Fu, 0x00000000u, 0x00000000u},
         3,
         243,
         0xa07537cb26c79616ull},
        // In tone mode, brightness -2.
        {"VN4-00W4000-1002D00-32KZR00-0000000-0000000-0000000-0000000-000000Z-W1NA449-3T26R0Z-YS7CEXV-34XHVQC-0000000-"
         "0000000-000000J",
         {900, 1, 77},
         6,
         5,
         true,
         -2,
         {0xC9D8EEECu, 0xC9D8EEECu, 0x00000000u, 0x00000000u, 0x00000000u},
         2,
         32,
         0xb4ef0101d6ad330eull},
        // Zoomed, moved, parts resized, colours shifted, auto mode off, at generation 3.
        {"VN4-3RJ0KYZ-H001A00-31KZNAN-ANANANA-NR0MG00-0000000-G244000-000000Z-YG00000-00000H0-0S7CEXV-34XHREG-0000000-"
         "0000000-0000001",
         {123456, 654321, 42},
         6,
         3,
         false,
         0,
         {0xC9D8EEECu, 0xC9D8E1D0u, 0x00000000u, 0x00000000u, 0x00000000u},
         2,
         8,
         0x94f2f7b57548f96bull},
        // Five transforms, one picture on two of them.
        {"VN4-0003000-7000100-32KZR00-0000000-0000000-0000000-0000000-000000Z-W1NA449-3T26R0G-0S7CE10-Z4XHVQC-CKP7409-"
         "JERWKTY-9V3G876",
         {3, 7, 1},
         6,
         5,
         false,
         0,
         {0xC9D8E083u, 0xC9D8EEECu, 0xC9D8E402u, 0xC9D8E4F5u, 0xC9D8E083u},
         5,
         3125,
         0x5365e3ca1fe0ace6ull},
    };
    std::vector<NamedPicture> reversed = SixPictures();
    std::reverse(reversed.begin(), reversed.end());
    const PictureSetFingerprint set = SetOf(reversed);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        std::optional<CompositionCode> code = CompositionCode::Read(row.text, error);
        ASSERT_TRUE(code) << error;
        EXPECT_TRUE(code->byContent);
        EXPECT_EQ(code->seeds.transform, row.seeds.transform);
        EXPECT_EQ(code->seeds.mutation, row.seeds.mutation);
        EXPECT_EQ(code->seeds.palette, row.seeds.palette);
        EXPECT_EQ(code->pictures.count, row.pictureCount);
        EXPECT_EQ(code->generation, row.generation);
        EXPECT_EQ(code->tone, row.tone);
        EXPECT_EQ(code->brightness, row.brightness);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(code->pictureContents[i], row.contents[i]) << i;
        EXPECT_EQ(code->Show(set), "");
        const PART_BUFFER* next = SelectBuffer(NEXT);
        EXPECT_EQ(document.transformCount, row.transformCount);
        EXPECT_EQ(next->count, row.parts);
        EXPECT_EQ(PartsHash(next->items, next->count), row.partsHash);
        EXPECT_EQ(toneMode.on, row.tone);
        EXPECT_EQ(code->Text(), row.text);
    }
}
