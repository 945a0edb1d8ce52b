#include "engine/files/ImageDecoder.h"

#include <cstring>
#include <optional>
#include <string>

#include "support/PngFile.h"

namespace {

// The PNG signature and the start of the header chunk that must follow it: its length
// (13) and type. The header's width and height come next, big-endian.
constexpr uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

uint32_t BigEndian(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

} // namespace

bool ImageDecoder::Decode(const std::vector<uint8_t>& bytes, Image* image)
{
    if (bytes.size() < sizeof kStart + 8 || std::memcmp(bytes.data(), kStart, sizeof kStart) != 0)
        return false;
    uint32_t width = BigEndian(bytes.data() + 16), height = BigEndian(bytes.data() + 20);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    std::string error;
    std::optional<PngFile> png = PngFile::Decode(bytes.data(), bytes.size(), error, size_t{kMaxSide} * kMaxSide * 4);
    if (!png || png->width != width || png->height != height)
        return false;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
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
