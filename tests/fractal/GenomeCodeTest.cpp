#include "tests/kit/FractalFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/gfxSprite.h"
#include "fractal/CompositionCode.h"
#include "fractal/PictureSetFingerprint.h"
#include "fractal/ToneMode.h"
#include "fractal/Variation.h"
#include "tests/kit/NamedPicture.h"

namespace {

// The parts of NEXT with each picture position replaced by that picture's content hash:
// what the parts draw, whatever the order of the set.
std::vector<PART> DrawnParts(const PictureSetFingerprint& set)
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    std::vector<PART> parts(next->items, next->items + next->count);
    for (PART& p : parts)
        p.picture = static_cast<int32_t>(set.contents.at(static_cast<size_t>(p.picture)));
    return parts;
}

bool SameBytes(const std::vector<PART>& a, const std::vector<PART>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(PART)) == 0;
}

class GenomeCode : public FractalTest {
protected:
    PictureSetFingerprint six = SetOf(SixPictures());

    void SetUp() override
    {
        FractalTest::SetUp();
        AddPictures(6);
    }

    // The code of variation `index` of the composition of these seeds, shown, grown to
    // generation 5, captured from the set.
    CompositionCode VariedCode(const StreamSeeds& seeds, int32_t index, const PictureSetFingerprint& set)
    {
        document.Generate(GEN_ALL, seeds);
        const Variation v = MakeVariation(document.Genome(), 2, index, static_cast<int32_t>(set.count));
        document.Adopt(v.genome);
        GrowToGeneration(5);
        std::string error;
        std::optional<CompositionCode> code = CompositionCode::Capture(set, error);
        EXPECT_TRUE(code) << error;
        return code.value_or(CompositionCode{});
    }
};

} // namespace

TEST_F(GenomeCode, AVariedCompositionHasAVersion3CodeThatReadsBackToIt)
{
    for (int32_t index = 0; index < variationsPerParent; ++index) {
        const CompositionCode code = VariedCode({11, 22, 33}, index, six);
        const CompositionGenome genome = document.Genome();
        const std::string text = code.Text();
        SCOPED_TRACE(text);
        EXPECT_EQ(text.substr(0, 4), "VN3-");
        EXPECT_LT(text.size(), 250u);
        std::string error;
        std::optional<CompositionCode> read = CompositionCode::Read(text, error);
        ASSERT_TRUE(read) << error;
        EXPECT_TRUE(read->varied);
        EXPECT_EQ(read->Text(), text);
        EXPECT_EQ(read->generation, 5);
        for (int32_t i = 0; i < genome.count; ++i)
            EXPECT_EQ(read->pictureContents[i], six.contents[static_cast<size_t>(genome.transforms[i].picture)]);

        // Shown again, the document grows the very parts it had.
        const std::vector<PART> before = DrawnParts(six);
        EXPECT_EQ(read->Show(six), "");
        EXPECT_TRUE(document.Genome() == genome);
        EXPECT_TRUE(document.varied);
        EXPECT_TRUE(SameBytes(DrawnParts(six), before));
    }
}

// A code names its pictures by content: the same parts grow after pictures are added,
// removed (other than its own), renamed or put in another order.
TEST_F(GenomeCode, DrawsTheSamePartsWhateverElseTheSetHolds)
{
    const CompositionCode code = VariedCode({5, 6, 7}, static_cast<int32_t>(Variation::Kind::picture), six);
    const std::string text = code.Text();
    code.Show(six);
    const std::vector<PART> original = DrawnParts(six);
    std::vector<bool> used(6, false);
    for (int32_t i = 0; i < document.transformCount; ++i)
        used[static_cast<size_t>(document.transforms[i].picture)] = true;

    std::vector<NamedPicture> reordered = SixPictures();
    std::reverse(reordered.begin(), reordered.end());
    std::vector<NamedPicture> added = SixPictures();
    added.insert(added.begin(), {{"new-a.png", "a new picture"}, {"new-b.png", "another new picture"}});
    std::vector<NamedPicture> renamed = SixPictures();
    for (NamedPicture& p : renamed)
        p.name = "renamed-" + p.name;
    std::vector<NamedPicture> removed;
    for (size_t i = 0; i < 6; ++i)
        if (used[i])
            removed.push_back(SixPictures()[i]);
    for (const std::vector<NamedPicture>& pictures : {reordered, added, renamed, removed}) {
        const PictureSetFingerprint set = SetOf(pictures);
        std::string error;
        std::optional<CompositionCode> read = CompositionCode::Read(text, error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->MissingPictures(set), "");
        EXPECT_EQ(read->Show(set), "");
        EXPECT_TRUE(SameBytes(DrawnParts(set), original)) << pictures.size() << " pictures, first " << pictures[0].name;
    }
}

TEST_F(GenomeCode, AMissingPictureIsNamedAndNothingIsDrawn)
{
    const CompositionCode code = VariedCode({5, 6, 7}, 0, six);
    const int32_t picture = document.transforms[0].picture;
    std::vector<NamedPicture> without = SixPictures();
    const std::string name = without[static_cast<size_t>(picture)].name;
    without.erase(without.begin() + picture);
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08X", six.contents[static_cast<size_t>(picture)]);

    const PictureSetFingerprint set = SetOf(without);
    // By name where a set that had it is known, by content hash otherwise.
    EXPECT_EQ(code.MissingPictures(set, six), "A picture of the code is missing: " + name + " (" + hash + ")");
    EXPECT_EQ(code.MissingPictures(set), std::string("A picture of the code is missing: content ") + hash);
    EXPECT_EQ(code.Show(set), code.MissingPictures(set));
    EXPECT_EQ(PartCapacity(NEXT), 0);
    EXPECT_EQ(GenerationDepth(), 0);
}

// Each field of a version-3 code out of what the window writes is refused with a reason.
TEST_F(GenomeCode, RefusesCodesOutOfRange)
{
    CompositionCode code = VariedCode({5, 6, 7}, 0, six);
    struct Case {
        const char* why;
        void (*change)(CompositionCode&);
        const char* error;
    };
    const Case cases[] = {
        {"a scale that grows", [](CompositionCode& c) { c.genome.transforms[1].scale = 1.5f; },
         "The code has transform 2 out of range"},
        {"a NaN offset", [](CompositionCode& c) { c.genome.transforms[0].x = std::nanf(""); },
         "The code has transform 1 out of range"},
        {"a colour step past 24", [](CompositionCode& c) { c.genome.paletteStep[2] = 30; },
         "The code has a colour step out of range"},
        {"a generation past the part limit", [](CompositionCode& c) { c.generation = 31; },
         "The code has a generation out of range"},
        {"a zoom of 0", [](CompositionCode& c) { c.zoom = 0; }, "The code has a zoom of 0"},
    };
    for (const Case& c : cases) {
        CompositionCode changed = code;
        c.change(changed);
        std::string error;
        EXPECT_FALSE(CompositionCode::Read(changed.Text(), error)) << c.why;
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.why;
    }
    // A character left out or typed twice, and a changed character.
    const std::string text = code.Text();
    std::string error;
    EXPECT_FALSE(CompositionCode::Read(text.substr(0, text.size() - 1), error));
    EXPECT_FALSE(CompositionCode::Read(text + "0", error));
    std::string typo = text;
    typo[10] = typo[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(CompositionCode::Read(typo, error));
    EXPECT_EQ(error, "The code is mistyped (its check character does not match)");
}

// Version-3 codes as the program wrote them on the day each row was added, with the
// pictures' bytes: every later build reads them and grows the very same parts.
TEST_F(GenomeCode, GoldenCodesGrowTheSamePartsAsTheDayTheyWereWritten)
{
    struct Row {
        const char* text;
        int32_t transformCount;
        int32_t parts;
        uint64_t partsHash;
    };
    const Row rows[] = {
        // Variation 1 (an offset) of seeds 11,22,33 at strength 2, generation 5.
        {"VN3-00AFZ0000000-000000000000-000000000000-000003ZGMCMD-T270NH02890W-5W4FZ4XHS7NC-5SG0011GR000-80P5DESZ0YQ1-"
         "9JERW7823M80-01GEG0000000-000ZG53TWS7C-EXV31SK000R7-G00020GR594F-S3TW5CKP7408-GRX000C77400-10ARNNV7WHXE-"
         "2P9V3QERRDT0-0023H0000G5P-6SF3Y5RA7M4",
         5, 3125, 0x41bd4ba3f373bd39ull},
        // Variation 5 (a picture swapped) of seeds 5,6,7.
        {"VN3-00AFZ0000000-000000000000-000000000000-000003ZH3TW5-3TW53V021XTR-WQ69Q4XHS7NC-7DM0011WB000-82KRTDHZ4FBG-"
         "NJERWDFP47W0-00GT0000C19W-D6RZG0000S7C-EXV31VY0008A-800020NHBBPF-RW53V0G",
         3, 243, 0x00d88ab810537be7ull},
        // Variation 7 (a transform added or removed) of seeds 900,1,77, in tone mode at -2.
        {"VN3-ZWAFZ0000000-000000000000-000000000000-000003ZG6N8G-H4F88V02KFM1-N8EQQ4XHVQC4-7GG0031TV000-831CEQ1Z0MFB-"
         "HJERXVP23M00-01GV500040J8-FVCZGA7NRS7C-E10S1YF000RE-Q00020FD9X2F-R53TW0G",
         3, 243, 0x62604492ec42d6ceull},
        // Variation 4 (a colour step) of seeds 3,7,1.
        {"VN3-00AFZ0000000-000000000000-000000000000-000003ZG6N8G-H4F88V020A0R-625AF4XHR43C-6500011T9000-820M239Z4FBG-"
         "NJERXVP62S80-01GW5G0041BZ-DVWZGFBGMS7C-E80K1WX000RE-D00020947XPF-R53TWCKP74YN-GXTG0043A000-109T5337W3TW-"
         "569V3G868E40-0023HR000000-0003Y9K6CRS",
         5, 3125, 0x76ccaa06bf9086c0ull},
    };
    for (const Row& row : rows) {
        std::string error;
        std::optional<CompositionCode> code = CompositionCode::Read(row.text, error);
        ASSERT_TRUE(code) << row.text << ": " << error;
        EXPECT_EQ(code->Show(six), "");
        const PART_BUFFER* next = SelectBuffer(NEXT);
        EXPECT_EQ(document.transformCount, row.transformCount);
        EXPECT_EQ(next->count, row.parts);
        EXPECT_EQ(PartsHash(next->items, next->count), row.partsHash) << row.text;
        EXPECT_EQ(toneMode.on, code->tone);
        EXPECT_EQ(code->Text(), row.text);
    }
}

// A picture's blend follows its place among the pictures. Found at a place of the other
// blend, the code's picture is drawn through a twin with the code's own blend, and the
// code taken again is the same.
TEST_F(GenomeCode, APictureFoundAtAPlaceOfTheOtherBlendKeepsTheCodesBlend)
{
    for (int i = 0; i < 6; ++i)
        registry->GetGraphics(i)->sprite->SetBlendMode(i % 2 != 0 ? BLEND_ALPHA : BLEND_ADDITIVE);
    const CompositionCode code = VariedCode({5, 6, 7}, 0, six);
    const std::string text = code.Text();
    std::vector<bool> additive;
    for (int32_t i = 0; i < document.transformCount; ++i)
        additive.push_back(document.DrawnAdditive(document.transforms[i].picture));

    // One picture more at the front moves every picture to a place of the other blend.
    std::vector<NamedPicture> shifted = SixPictures();
    shifted.insert(shifted.begin(), {"first.png", "a picture before the others"});
    shifted.pop_back();
    const PictureSetFingerprint set = SetOf(shifted);
    std::string error;
    std::optional<CompositionCode> read = CompositionCode::Read(text, error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->MissingPictures(set), "") << "the code's pictures are among the first five";
    EXPECT_EQ(read->Show(set), "");
    ASSERT_FALSE(document.twins.empty());
    for (int32_t i = 0; i < document.transformCount; ++i) {
        const int32_t picture = document.transforms[i].picture;
        EXPECT_EQ(document.DrawnAdditive(picture), additive[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(set.contents[static_cast<size_t>(document.SourcePicture(picture))], code.pictureContents[i]);
        if (picture >= 6) {
            EXPECT_NE(document.SourcePicture(picture), picture);
        }
    }
    std::optional<CompositionCode> again = CompositionCode::Capture(set, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Text(), text);
    // A new composition has no twins.
    document.Generate(GEN_ALL, {1, 2, 3});
    EXPECT_TRUE(document.twins.empty());
}
