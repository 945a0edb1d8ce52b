/*
 * Checks that the bytes begin like a PNG, refuses oversized sides read from the header, then
 * decodes through PngFile. Premultiply works on the result in place.
 */
#include "engine/files/ImageDecoder.h"

#include <cstring>
#include <optional>
#include <string>

#include "support/PngFile.h"
#include "support/PngHeader.h"

namespace {

// The PNG signature and the start of the header chunk that must follow it: its length
// (13) and type.
constexpr uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

} // namespace

bool ImageDecoder::Decode(const std::vector<uint8_t>& bytes, Image* image)
{
    // The 8 extra bytes are the header's width and height. They follow the 16 compared bytes and
    // must be present before PngSideOver reads them.
    if (bytes.size() < sizeof kStart + 8 || std::memcmp(bytes.data(), kStart, sizeof kStart) != 0)
        return false;
    if (PngSideOver(bytes.data(), bytes.size(), kMaxSide))
        return false;
    std::string error;
    std::optional<PngFile> png = PngFile::Decode(bytes.data(), bytes.size(), error, size_t{kMaxSide} * kMaxSide * 4);
    if (!png || png->width == 0 || png->height == 0)
        return false;
    image->width = static_cast<int>(png->width);
    image->height = static_cast<int>(png->height);
    image->rgba = std::move(png->pixels);
    return true;
}

void ImageDecoder::Premultiply(Image* image)
{
    for (size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
        uint8_t* p = &image->rgba[i];
        unsigned a = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
}
