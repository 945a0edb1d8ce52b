#include "compose/PngRowWriter.h"

#include <cstring>

#include <spng.h>

namespace {

std::string Failure(const std::string& what, int code)
{
    return what + ": " + spng_strerror(code);
}

} // namespace

PngRowWriter::PngRowWriter() : context(nullptr, spng_ctx_free) {}

PngRowWriter::~PngRowWriter() = default;

bool PngRowWriter::Open(const std::string& path, uint32_t width, uint32_t height,
                        const std::vector<std::pair<std::string, std::string>>& texts, std::string& error, bool replace)
{
    FILE* out = file.Open(path, error, replace);
    if (!out)
        return false;
    context.reset(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        error = "out of memory for the PNG encoder";
        return false;
    }
    std::vector<spng_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& [keyword, text] = texts[i];
        // libspng checks the keyword's characters; its length must fit the field.
        std::strncpy(chunks[i].keyword, keyword.c_str(), sizeof chunks[i].keyword - 1);
        chunks[i].type = SPNG_TEXT;
        chunks[i].length = text.size();
        chunks[i].text = const_cast<char*>(text.c_str());
    }
    spng_ihdr header = {};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int result = spng_set_png_file(context.get(), out);
    if (result == 0)
        result = spng_set_ihdr(context.get(), &header);
    if (result == 0 && !chunks.empty())
        result = spng_set_text(context.get(), chunks.data(), static_cast<uint32_t>(chunks.size()));
    if (result == 0)
        result =
            spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    if (result != 0) {
        if (!file.WriteFailed(error))
            error = Failure("can't write '" + path + "'", result);
        return false;
    }
    rowBytes = width * 4;
    rowsLeft = height;
    return true;
}

bool PngRowWriter::WriteRows(const uint8_t* rows, uint32_t count, std::string& error)
{
    if (count > rowsLeft) {
        error = "more rows than the picture has";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        int result = spng_encode_row(context.get(), rows + static_cast<size_t>(i) * rowBytes, rowBytes);
        --rowsLeft;
        // The last row finishes the image and reports the end of it.
        if (result != 0 && !(rowsLeft == 0 && result == SPNG_EOI)) {
            // libspng names a failed write of the file only "stream error".
            if (!file.WriteFailed(error))
                error = Failure("the PNG could not be encoded", result);
            return false;
        }
    }
    return true;
}

bool PngRowWriter::Finish(std::string& error)
{
    if (!context || rowsLeft != 0) {
        error = "the PNG is missing rows";
        return false;
    }
    // The encoder writes its last bytes into the file before it lets go of it.
    context.reset();
    return file.Commit(error);
}
