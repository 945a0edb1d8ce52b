#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An 8-bit RGBA picture with the text chunks of its PNG file, read and written
// through libspng. Rows run from top to bottom, four bytes a pixel, no padding.
//
// Text chunks are tEXt: a keyword of 1..79 printable Latin-1 characters without
// leading, trailing or double spaces, and a text without NUL bytes. Reading takes
// tEXt, zTXt and iTXt chunks alike.
class PngFile {
public:
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    // Keyword and text, in file order.
    std::vector<std::pair<std::string, std::string>> texts;

    // No picture whose decoded pixels take more bytes than this is read.
    static constexpr size_t defaultByteLimit = size_t{1} << 31;

    // The text of the first chunk with this keyword, or null.
    const std::string* Text(std::string_view keyword) const;
    // Replaces the text of the chunk with this keyword, or adds one.
    void SetText(std::string_view keyword, std::string_view text);

    // The PNG file's bytes; empty with `error` set when the picture cannot be written
    // (no pixels, pixels not width x height x 4 bytes, a bad keyword or text).
    std::vector<uint8_t> Encode(std::string& error) const;
    // Writes the file at `path`, never replacing one that exists. On failure (the
    // file exists, the folder cannot be written, the disk is full) `error` says why
    // and no file is left behind.
    bool WriteNew(const std::string& path, std::string& error) const;

    // Decodes a PNG file's bytes of any colour type and depth into 8-bit RGBA.
    static std::optional<PngFile> Decode(const void* data, size_t size, std::string& error,
                                         size_t byteLimit = defaultByteLimit);
    static std::optional<PngFile> Read(const std::string& path, std::string& error,
                                       size_t byteLimit = defaultByteLimit);
};
