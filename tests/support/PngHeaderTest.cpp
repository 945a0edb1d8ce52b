/*
 * Tests PngSideOver, which looks only at a PNG's signature and first chunk to tell whether the
 * declared width or height passes a limit. Header builds just those first 24 bytes, with no bit
 * depth or CRC. The cases show that sides equal to the limit pass, and that anything not starting
 * with a well-formed header is reported as not over, whatever sides it claims.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/PngHeader.h"

namespace {

// The signature and a header chunk declaring width x height, as far as the header's
// sides; type is the chunk's type.
std::vector<uint8_t> Header(uint32_t width, uint32_t height, const char* type = "IHDR")
{
    // The eight signature bytes, then the header chunk's big-endian length of 13.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(type[i]));
    // Each side is written most significant byte first; for example, 4097 becomes 00 00 10 01.
    for (uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(side >> shift));
    return bytes;
}

} // namespace

TEST(PngHeader, APngIsOverOnlyWhenItsHeaderDeclaresASideBeyondTheLimit)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool over;
    };
    const std::vector<uint8_t> noSignature = [] {
        std::vector<uint8_t> bytes = Header(9000, 9000);
        bytes[1] = 'Q';
        return bytes;
    }();
    const std::vector<uint8_t> cut = [] {
        std::vector<uint8_t> bytes = Header(9000, 9000);
        // Dropping the last byte leaves 23 of the 24, so the height cannot be read whole.
        bytes.pop_back();
        return bytes;
    }();
    const Case cases[] = {
        {"as large as allowed", Header(4096, 4096), false},
        {"one too wide", Header(4097, 1), true},
        {"one too high", Header(1, 4097), true},
        {"wider than any 31-bit number", Header(0xFFFFFFFF, 1), true},
        {"a first chunk that is not the header", Header(9000, 9000, "IDAT"), false},
        {"no PNG signature", noSignature, false},
        {"a header cut before its height ends", cut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is inclusive: 4096 passes and 4097 is over.
        EXPECT_EQ(PngSideOver(c.bytes.data(), c.bytes.size(), 4096), c.over);
    }
}
