#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compose/FileReplacement.h"
#include "support/PngRowEncoder.h"

// Writes an 8-bit RGBA PNG file row by row (PngRowEncoder), so that a picture larger
// than memory would hold at once is written a band of rows at a time. The file appears
// at its path only when every row is written (see FileReplacement).
class PngRowWriter {
public:
    PngRowWriter();
    ~PngRowWriter();

    // Keyword and text of each tEXt chunk, written before the pixels. Without `replace`
    // a file at the path is kept and Finish fails.
    [[nodiscard]] bool Open(const std::string& path, uint32_t width, uint32_t height,
                            const std::vector<std::pair<std::string, std::string>>& texts, std::string& error,
                            bool replace = true);
    // `count` rows of width x 4 bytes each, the next ones from the top.
    [[nodiscard]] bool WriteRows(const uint8_t* rows, uint32_t count, std::string& error);
    // Needs every row written.
    [[nodiscard]] bool Finish(std::string& error);

private:
    FileReplacement file;
    PngRowEncoder encoder;
};
