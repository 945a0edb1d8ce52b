/*
 * Reads a PNG's width and height from its IHDR chunk without decoding anything. The layout is an
 * 8-byte signature, then the chunk length, then the type at 12, width at 16 and height at 20, so
 * at least 24 bytes are needed.
 */
#include "support/PngHeader.h"

#include <cstring>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The header's type follows its length; its width and height come first, big-endian.
constexpr size_t kTypeAt = 12;
constexpr size_t kWidthAt = 16;
constexpr size_t kHeightAt = 20;

uint32_t BigEndian(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

} // namespace

bool PngHeaderSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height)
{
    // The size is checked first, so the comparisons never read past a short buffer.
    if (size < kHeightAt + 4 || std::memcmp(bytes, kSignature, sizeof kSignature) != 0 ||
        std::memcmp(bytes + kTypeAt, "IHDR", 4) != 0)
        return false;
    *width = BigEndian(bytes + kWidthAt);
    *height = BigEndian(bytes + kHeightAt);
    return true;
}

bool PngSideOver(const uint8_t* bytes, size_t size, uint32_t maxSide)
{
    uint32_t width = 0, height = 0;
    // Bytes that are not a PNG header give false here, not an oversized picture.
    return PngHeaderSize(bytes, size, &width, &height) && (width > maxSide || height > maxSide);
}
