#include "tests/kit/FractalFixture.h"

#include <cstring>

#include "fractal/CompositionCode.h"
#include "fractal/PictureSetFingerprint.h"
#include "fractal/ToneMode.h"
#include "tests/kit/NamedPicture.h"

// Codes are saved in users' PNGs and pasted between machines. Each row is a code written
// by the program as it was on the day the row was added, with what it grows to: the
// transforms, the parts of NEXT and a hash of their bytes. Every later build must read
// each code and grow the very same parts. A change of the check character, of the order
// or width of the fields or of the growth rule fails here; a new format takes a new
// version prefix and keeps reading these.
namespace {

struct GoldenCode {
    const char* text;
    int32_t transformCount;
    int32_t generation;
    int32_t parts;
    uint64_t partsHash;
};

const GoldenCode goldenCodes[] = {
    // The saved picture of the README, and its growth animation.
    {"VN1-8RFE2ZE-N1TZN00-8CK9FCA-10ZXWWK-85DRK0F-A030000-0000004-0KW0000-000007Z-R000000-000004R", 4, 8, 65536,
     0x0222f6ae14d80872ull},
    {"VN1-0004000-1000100-8FC8M6Y-18ZZ3XR-97AKPPC-P0AX38Q-G000004-0S9CJYR-0000080-57C231A-6AHJ042", 2, 10, 1024,
     0x509da90058f17b63ull},
    // Written by the window: new colours, a new composition, a grown generation, typed in lower case.
    {"VN1-G6PE44Q-A98YR00-1SE273E-H0ZXYQM-NT89KJ9-206M000-000000C-0CG0000-000007Z-R000000-0000008", 4, 8, 65536,
     0xb8ec819dce5330c9ull},
    {"VN1-1F4GJFK-3C1M700-1SE273E-HWZY4S1-Z2ABKDX-J088000-000000C-0H80000-0000081-2M9ACXM-6D08041", 2, 15, 32768,
     0xe79284dad2af67e7ull},
    {"VN1-1G6RW2A-587XQ00-1SE273E-J0ZY4S1-Z2ABKDX-P08M000-000000C-0600000-0000081-HSRTG9F-NTE60GQ", 2, 16, 65536,
     0xf20893fed59a70d9ull},
    {"vn1-m491j28-82f2000-1se273e-h8zy6fx-naxh06f-2050000-000000c-0e00000-0000080-2ztrzvg-5gb5zrk", 3, 10, 59049,
     0xeff8ded5bf83faffull},
    // Written by vornaly-render --seeds: the smallest and largest seeds, three to five transforms.
    {"VN1-0003000-7000100-8CK9FCA-0WZXXAB-VWD5PQV-J046MJ8-000000C-0HVSZW0-000007Z-FJ0MCF0-QA5P04Z", 5, 7, 78125,
     0x5ac7005b3cd9dbfeull},
    {"VN1-000B000-5000900-8CK9FCA-0RZY3YF-1NKR0SY-20AW38S-0000004-04TXR00-000007Z-92Z1S6J-4ZDY048", 5, 6, 15625,
     0x01bfaff453303548ull},
    {"VN1-YGHZYGJ-0000100-8CK9FCA-0RZYMYQ-KPTA5BE-20A9JZ4-G00000C-0RP7S8G-000007Z-82Z1M67-SXJ804Y", 5, 6, 15625,
     0x1898f78971212213ull},
    {"VN1-001A001-A001A00-8CK9FCA-10ZXNA3-3N0VGDM-HZY5N20-000000C-0Q486E0-000007Z-PYVP2GV-1P1Y04W", 4, 8, 65536,
     0x3c47e2b2e9984f04ull},
    // Written in tone mode (version 2): by vornaly-render --tone, and by the window.
    {"VN2-0003000-7000100-8CK9FCA-0WZXXAB-VWD5PQV-J046MJ8-000000C-0HVSZW0-000007Z-FJ0MCF0-QA5P040-000000F", 5, 7, 78125,
     0x5ac7005b3cd9dbfeull},
    {"VN2-0009000-9000900-8CK9FCA-10ZZ20V-40A5M6Y-60E8PTJ-Q00000C-0WGWQ1T-000007Z-R000000-0000040-0000008", 3, 8, 6561,
     7912067082878346818ull},
};

class GoldenCodes : public FractalTest, public ::testing::WithParamInterface<GoldenCode> {};

} // namespace

TEST_P(GoldenCodes, ReadAndGrowToTheSamePartsAsTheDayTheyWereWritten)
{
    const GoldenCode& row = GetParam();
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Read(row.text, error);
    ASSERT_TRUE(code) << error;

    // The code's own picture count, so that the composition draws from as many pictures.
    AddPictures(static_cast<int>(code->pictures.count));
    code->Show(code->pictures);

    const PART_BUFFER* next = SelectBuffer(NEXT);
    EXPECT_EQ(document.transformCount, row.transformCount);
    EXPECT_EQ(code->generation, row.generation);
    EXPECT_EQ(next->count, row.parts);
    EXPECT_EQ(PartsHash(next->items, next->count), row.partsHash);
    // Version 2 shows in tone mode, version 1 without.
    EXPECT_EQ(toneMode.on, row.text[2] == '2');

    // Written again, the code is the same text (upper case).
    std::string upper = row.text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(code->Text(), upper);
}

INSTANTIATE_TEST_SUITE_P(CodesUsersHaveSaved, GoldenCodes, ::testing::ValuesIn(goldenCodes));
