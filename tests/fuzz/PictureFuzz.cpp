// Feeds arbitrary bytes to the picture decoder as a picture file would come to it, and
// checks that a decoded picture is as large as it says and within the size limit. The
// chunks' checksums are made right first: otherwise nearly every mutation dies at the
// first checksum, and the decoder behind it is never reached.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zlib.h>

#include "engine/files/ImageDecoder.h"

namespace {

void FixChecksums(std::vector<uint8_t>& bytes)
{
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint8_t* p = bytes.data() + at;
        size_t length = size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | p[3];
        if (length > bytes.size() - at - 12)
            return;
        uLong crc = crc32(0, p + 4, static_cast<uInt>(length + 4));
        uint8_t* end = bytes.data() + at + 8 + length;
        end[0] = static_cast<uint8_t>(crc >> 24);
        end[1] = static_cast<uint8_t>(crc >> 16);
        end[2] = static_cast<uint8_t>(crc >> 8);
        end[3] = static_cast<uint8_t>(crc);
        at += length + 12;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FixChecksums(bytes);
    ImageDecoder::Image image;
    if (!ImageDecoder::Decode(bytes, &image)) {
        if (image.width != 0 || image.height != 0 || !image.rgba.empty())
            std::abort();
        return 0;
    }
    bool sized = image.width > 0 && image.height > 0 && static_cast<uint32_t>(image.width) <= ImageDecoder::kMaxSide &&
                 static_cast<uint32_t>(image.height) <= ImageDecoder::kMaxSide &&
                 image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    if (!sized)
        std::abort();
    return 0;
}
