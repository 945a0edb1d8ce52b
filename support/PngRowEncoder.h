#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct spng_ctx;

// The one PNG writer: an 8-bit RGBA PNG with tEXt chunks, encoded row by row through
// libspng, into a stream (a picture larger than memory holds is written a band of rows
// at a time) or into memory. Text chunks are tEXt: a keyword of 1..79 printable
// Latin-1 characters without leading, trailing or double spaces, and a text without NUL
// bytes.
class PngRowEncoder {
public:
    using Texts = std::vector<std::pair<std::string, std::string>>;

    PngRowEncoder();
    ~PngRowEncoder();
    PngRowEncoder(const PngRowEncoder&) = delete;
    PngRowEncoder& operator=(const PngRowEncoder&) = delete;

    // Whether a tEXt chunk can hold the keyword and the text.
    static bool ValidText(const std::string& keyword, const std::string& text);

    // Starts the picture, its header and text chunks written first: into `out`, or into
    // memory when `out` is null. False with `error` set on a text that cannot be written
    // or a failure of the encoder.
    [[nodiscard]] bool Start(std::FILE* out, uint32_t width, uint32_t height, const Texts& texts, std::string& error);
    // `count` rows of width x 4 bytes each, the next ones from the top. A failure says
    // "the PNG could not be encoded" with libspng's reason.
    [[nodiscard]] bool WriteRows(const uint8_t* rows, uint32_t count, std::string& error);
    // Needs every row written; ends the picture and lets go of the stream, whose last
    // bytes are then written. Into memory: the PNG file's bytes go to `bytes`.
    [[nodiscard]] bool Finish(std::string& error, std::vector<uint8_t>* bytes = nullptr);

private:
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context;
    uint32_t rowBytes = 0;
    uint32_t rowsLeft = 0;
};
