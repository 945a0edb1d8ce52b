/*
 * Checks a PNG given by the user in stages, cheapest first: the file's type and size, reading its
 * bytes, then libspng's header check with side limits, and last a full decode to RGBA8 whose
 * pixels are thrown away. Each failure sets *why to a few words and returns false; a failure after
 * the read leaves the bytes read in *bytes.
 */
#include "app/PngFile.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <spng.h>
#include <system_error>
#include <filesystem>

namespace {

// No PNG within the side limit comes near this; larger files are not read at all.
constexpr uintmax_t maxFileBytes = 256u << 20;

// Lets unique_ptr free the libspng context on every return.
struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

} // namespace

bool ReadUsablePng(const std::string& path, std::vector<uint8_t>* bytes, std::string* why)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        *why = "is not a file";
        return false;
    }
    uintmax_t length = std::filesystem::file_size(path, error);
    // A failed size query and an oversize file are told apart by error; the cap means a huge file
    // is never read into memory.
    if (error || length > maxFileBytes) {
        *why = error ? "can't be read" : "is too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        *why = "can't be read";
        return false;
    }

    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(0));
    if (!context) {
        *why = "can't be checked";
        return false;
    }
    // With these limits set, a side over the limit makes spng_get_ihdr return SPNG_EUSER_WIDTH or
    // SPNG_EUSER_HEIGHT, and that gets its own message.
    spng_set_image_limits(context.get(), maxUserPictureSide, maxUserPictureSide);
    struct spng_ihdr header {};
    size_t decodedSize = 0;
    int result = spng_set_png_buffer(context.get(), bytes->data(), bytes->size());
    if (result == 0)
        result = spng_get_ihdr(context.get(), &header);
    if (result != 0) {
        *why = result == SPNG_EUSER_WIDTH || result == SPNG_EUSER_HEIGHT
                   ? "is over " + std::to_string(maxUserPictureSide) + " pixels wide or high"
                   : "is not a PNG";
        return false;
    }
    if (spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &decodedSize) != 0) {
        *why = "is not a PNG";
        return false;
    }
    // Decoding the whole image is the only way to know that its data is intact.
    std::vector<uint8_t> pixels(decodedSize);
    if (spng_decode_image(context.get(), pixels.data(), pixels.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        *why = "is a damaged PNG";
        return false;
    }
    return true;
}
