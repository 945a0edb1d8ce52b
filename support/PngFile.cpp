/*
 * Holds a decoded 8-bit RGBA picture and its text chunks. Encode passes all rows in one call
 * through PngRowEncoder, collecting the output in memory. WriteNew writes those bytes with an
 * exclusive create. Decode runs libspng with size limits and expands to RGBA8, then gathers the
 * text chunks. Read loads the whole file and decodes it, putting the path in front of any error.
 */
#include "support/PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <spng.h>

#include "support/FreeName.h"
#include "support/PngRowEncoder.h"

namespace {

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

std::string Failure(const char* what, int code)
{
    return std::string(what) + ": " + spng_strerror(code);
}

} // namespace

const std::string* PngFile::Text(std::string_view keyword) const
{
    for (const auto& [key, text] : texts) {
        if (key == keyword)
            return &text;
    }
    return nullptr;
}

void PngFile::SetText(std::string_view keyword, std::string_view text)
{
    // Only the first chunk with the keyword is replaced, so the chunks keep their order; with no
    // match, a chunk is added at the end.
    for (auto& [key, value] : texts) {
        if (key == keyword) {
            value = text;
            return;
        }
    }
    texts.emplace_back(keyword, text);
}

std::vector<uint8_t> PngFile::Encode(std::string& error) const
{
    // The 64-bit product keeps large sizes from overflowing: 65536 x 65536 x 4 is 2^34 bytes.
    if (width == 0 || height == 0 || pixels.size() != static_cast<uint64_t>(width) * height * 4) {
        error = "The picture has no pixels or not width x height of them";
        return {};
    }
    PngRowEncoder encoder;
    std::vector<uint8_t> bytes;
    // A null file makes the encoder gather the bytes in memory, and Finish moves them into
    // `bytes`.
    if (!encoder.Start(nullptr, width, height, texts, error) || !encoder.WriteRows(pixels.data(), height, error) ||
        !encoder.Finish(error, &bytes))
        return {};
    return bytes;
}

bool PngFile::WriteNew(const std::string& path, std::string& error) const
{
    std::vector<uint8_t> bytes = Encode(error);
    // A failed Encode leaves `error` set and returns no bytes, so no file is created.
    return !bytes.empty() && WriteNewFile(path, bytes.data(), bytes.size(), error);
}

std::optional<PngFile> PngFile::Decode(const void* data, size_t size, std::string& error, size_t byteLimit)
{
    Context context(spng_ctx_new(0), spng_ctx_free);
    if (!context) {
        error = "Out of memory for the PNG decoder";
        return std::nullopt;
    }
    // Bounds for hostile files: chunks of at most 16 MB, 64 MB of ancillary chunks kept.
    spng_set_chunk_limits(context.get(), size_t{1} << 24, size_t{1} << 26);
    // A bad CRC on a critical chunk is an error; an ancillary chunk with a bad CRC is dropped.
    spng_set_crc_action(context.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    int result = spng_set_png_buffer(context.get(), data, size);
    spng_ihdr header = {};
    // Each step runs only while the previous one succeeded, so the first failing code is the one
    // reported.
    if (result == 0)
        result = spng_get_ihdr(context.get(), &header);
    size_t length = 0;
    if (result == 0)
        result = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &length);
    if (result != 0) {
        error = Failure("Not a readable PNG", result);
        return std::nullopt;
    }
    // The size is checked before any allocation: 30000 x 30000 pixels need 3.6e9 bytes, which is
    // over the default 2^31, so such a picture is refused.
    if (length > byteLimit) {
        error = "The PNG is too large (" + std::to_string(header.width) + " x " + std::to_string(header.height) + ")";
        return std::nullopt;
    }
    PngFile png;
    png.width = header.width;
    png.height = header.height;
    png.pixels.resize(length);
    result = spng_decode_image(context.get(), png.pixels.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (result != 0) {
        error = Failure("The PNG is damaged", result);
        return std::nullopt;
    }
    uint32_t count = 0;
    // The first call, with no array, only returns how many chunks there are.
    result = spng_get_text(context.get(), nullptr, &count);
    if (result == 0 && count > 0) {
        std::vector<spng_text> chunks(count);
        result = spng_get_text(context.get(), chunks.data(), &count);
        for (uint32_t i = 0; result == 0 && i < count; ++i)
            png.texts.emplace_back(chunks[i].keyword, std::string(chunks[i].text, chunks[i].length));
    }
    // A file without text chunks answers SPNG_ECHUNKAVAIL.
    if (result != 0 && result != SPNG_ECHUNKAVAIL) {
        error = Failure("The PNG's text chunks are damaged", result);
        return std::nullopt;
    }
    return png;
}

std::optional<PngFile> PngFile::Read(const std::string& path, std::string& error, size_t byteLimit)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    // The file is read in 64 KiB blocks until fread returns 0; ferror then tells a read error from
    // the end of the file.
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
        bytes.insert(bytes.end(), block, block + got);
    if (std::ferror(file.get())) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::optional<PngFile> png = Decode(bytes.data(), bytes.size(), error, byteLimit);
    if (!png)
        error = path + ": " + error;
    return png;
}
