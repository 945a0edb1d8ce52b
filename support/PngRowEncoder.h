#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The one PNG writer: an 8-bit RGBA PNG with tEXt chunks, encoded row by row into a
// stream (a picture larger than memory holds is written a band of rows at a time) or
// into memory. Text chunks are tEXt: a keyword of 1..79 printable Latin-1 characters
// without leading, trailing or double spaces, and a text without NUL bytes.
//
// The rows are cut into bands of about bandBytes. Every band is filtered (each row by
// PNG's Paeth filter from the row above it, the last row of the band before for its
// first) and deflated by zlib on its own, on worker threads, one per processor, while
// the caller draws the next rows. The deflate codes runs only (Z_RLE): the Paeth
// residues of these pictures are mostly runs, so the files come out as small as
// libspng's adaptive filters at zlib's default level made them, in a fifth of the time.
// Each band's deflate ends with a sync flush on a byte boundary, so the bands joined in
// order are one deflate stream; their Adler-32 checksums combine into the zlib
// stream's. The bands go into the file in order as IDAT chunks, at most
// bandsInFlightPerThread per worker being encoded or waiting to be written: WriteRows
// waits for the oldest when more would be.
class PngRowEncoder {
public:
    using Texts = std::vector<std::pair<std::string, std::string>>;

    // The deflate level of the pixels: the fastest of zlib's.
    static constexpr int deflateLevel = 1;
    // The size of a band's rows, at least one row.
    static constexpr size_t bandBytes = size_t{1} << 21;
    // Bands encoded or waiting to be written at once, per worker thread: enough for a
    // drawing to hand over a whole row of tiles (512 rows of 8192 pixels are 8 bands) and
    // draw the next while they are encoded, rather than wait for the encoding.
    static constexpr size_t bandsInFlightPerThread = 8;
    // The largest IDAT chunk written.
    static constexpr size_t chunkBytes = size_t{1} << 20;

    PngRowEncoder();
    ~PngRowEncoder();
    PngRowEncoder(const PngRowEncoder&) = delete;
    PngRowEncoder& operator=(const PngRowEncoder&) = delete;

    // Whether a tEXt chunk can hold the keyword and the text.
    static bool ValidText(const std::string& keyword, const std::string& text);

    // Starts the picture, its header and text chunks written first: into `out`, or into
    // memory when `out` is null. `threads` 0: one worker per processor. False with
    // `error` set on a size or a text that cannot be written, or a failed write.
    [[nodiscard]] bool Start(std::FILE* out, uint32_t width, uint32_t height, const Texts& texts, std::string& error,
                             unsigned threads = 0);
    // `count` rows of width x 4 bytes each, the next ones from the top; they are copied.
    // A failure says "The PNG could not be encoded" with the reason.
    [[nodiscard]] bool WriteRows(const uint8_t* rows, uint32_t count, std::string& error);
    // Needs every row written; waits for the bands, ends the picture and lets go of the
    // stream. Into memory: the PNG file's bytes go to `bytes`.
    [[nodiscard]] bool Finish(std::string& error, std::vector<uint8_t>* bytes = nullptr);

private:
    struct Band;
    struct State;

    // Hands the gathered rows to the workers as a band.
    void SubmitBand();
    // Writes the bands at the front that are encoded; with `wait`, waits for the oldest.
    bool WriteDone(bool wait, std::string& error);
    bool WriteBytes(const uint8_t* data, size_t length);
    bool WriteChunk(const char type[4], const uint8_t* data, size_t length);
    void StopWorkers();

    std::unique_ptr<State> state;
};
