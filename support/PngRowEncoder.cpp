#include "support/PngRowEncoder.h"

#include <cstdlib>
#include <cstring>

#include <spng.h>

namespace {

std::string Failure(const char* what, int code)
{
    return std::string(what) + ": " + spng_strerror(code);
}

} // namespace

PngRowEncoder::PngRowEncoder() : context(nullptr, spng_ctx_free) {}

PngRowEncoder::~PngRowEncoder() = default;

bool PngRowEncoder::ValidText(const std::string& keyword, const std::string& text)
{
    if (keyword.empty() || keyword.size() > 79 || keyword.front() == ' ' || keyword.back() == ' ' ||
        text.find('\0') != std::string::npos)
        return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        auto c = static_cast<unsigned char>(keyword[i]);
        if (c < 32 || (c > 126 && c < 161) || (c == ' ' && keyword[i + 1] == ' '))
            return false;
    }
    return true;
}

bool PngRowEncoder::Start(std::FILE* out, uint32_t width, uint32_t height, const Texts& texts, std::string& error)
{
    std::vector<spng_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& [keyword, text] = texts[i];
        if (!ValidText(keyword, text)) {
            error = "A PNG text chunk cannot hold the keyword or the text of \"" + keyword.substr(0, 79) + "\"";
            return false;
        }
        std::memcpy(chunks[i].keyword, keyword.data(), keyword.size());
        chunks[i].type = SPNG_TEXT;
        chunks[i].length = text.size();
        chunks[i].text = const_cast<char*>(text.data());
    }
    context.reset(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        error = "Out of memory for the PNG encoder";
        return false;
    }
    spng_ihdr header = {};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int result = out ? spng_set_png_file(context.get(), out) : spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    if (result == 0)
        result = spng_set_ihdr(context.get(), &header);
    if (result == 0 && !chunks.empty())
        result = spng_set_text(context.get(), chunks.data(), static_cast<uint32_t>(chunks.size()));
    if (result == 0)
        result =
            spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    if (result != 0) {
        error = Failure("The PNG could not be encoded", result);
        context.reset();
        return false;
    }
    rowBytes = width * 4;
    rowsLeft = height;
    return true;
}

bool PngRowEncoder::WriteRows(const uint8_t* rows, uint32_t count, std::string& error)
{
    if (!context || count > rowsLeft) {
        error = "more rows than the picture has";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        int result = spng_encode_row(context.get(), rows + static_cast<size_t>(i) * rowBytes, rowBytes);
        --rowsLeft;
        // The last row finishes the image and reports the end of it.
        if (result != 0 && !(rowsLeft == 0 && result == SPNG_EOI)) {
            error = Failure("The PNG could not be encoded", result);
            return false;
        }
    }
    return true;
}

bool PngRowEncoder::Finish(std::string& error, std::vector<uint8_t>* bytes)
{
    if (!context || rowsLeft != 0) {
        error = "the PNG is missing rows";
        return false;
    }
    if (bytes) {
        size_t length = 0;
        int result = 0;
        std::unique_ptr<void, decltype(&std::free)> buffer(spng_get_png_buffer(context.get(), &length, &result),
                                                           std::free);
        if (!buffer) {
            error = Failure("The PNG could not be encoded", result);
            return false;
        }
        const auto* from = static_cast<const uint8_t*>(buffer.get());
        bytes->assign(from, from + length);
    }
    // The encoder writes its last bytes into the stream before it lets go of it.
    context.reset();
    return true;
}
