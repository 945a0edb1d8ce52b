/*
 * Decodes a PNG held in memory into RGBA8 with libspng, within limits on its sides and on its
 * chunks. A unique_ptr owns the libspng context, so every early return frees it. The image is
 * written only after every step has succeeded, so a failure leaves it untouched.
 */
#include "platform/ImageDecoder.h"

#include <cstring>
#include <memory>

#include <spng.h>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Chunks other than the image data are read into memory; none the program's
// pictures carry comes near this.
constexpr size_t kMaxChunkBytes = size_t{1} << 24;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

} // namespace

bool ImageDecoder::Decode(const std::vector<uint8_t>& bytes, Image* image)
{
    // Bytes that are too short, or whose first eight bytes differ from the signature, are refused
    // before libspng sees them.
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return false;
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
    // The limits are set before the buffer is given; a failure in any of these steps refuses the
    // bytes.
    if (!ctx || spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide) != 0 ||
        spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkBytes) != 0 ||
        spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0)
        return false;
    spng_ihdr header{};
    if (spng_get_ihdr(ctx.get(), &header) != 0)
        return false;
    // Each side must lie between 1 and kMaxSide.
    if (header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide)
        return false;
    size_t size = 0;
    // The decoded size must equal width * height * 4 exactly; for example, 3 x 2 pixels need 24
    // bytes. Widening to size_t before the multiplication keeps the product from overflowing 32
    // bits.
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0 ||
        size != size_t{header.width} * header.height * 4)
        return false;
    std::vector<uint8_t> rgba(size);
    // SPNG_DECODE_TRNS applies the file's transparency chunk to the alpha channel.
    if (spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
        return false;
    image->width = static_cast<int>(header.width);
    image->height = static_cast<int>(header.height);
    // The image's fields are assigned only here, after everything else has succeeded.
    image->rgba = std::move(rgba);
    return true;
}
