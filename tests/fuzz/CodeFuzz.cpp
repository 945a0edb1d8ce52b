// Feeds arbitrary bytes to the composition code reader. A text it accepts must be the
// code's own text, apart from the case of its letters and the spaces and line breaks
// around it, and must read back to the same code: anything else means that two texts stand for one picture, or one text
// for two.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fractal/CompositionCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Read(text, error);
    if (!code) {
        if (error.empty() || error.size() > 80 || error.find('\n') != std::string::npos)
            __builtin_trap();
        return 0;
    }
    const std::string written = code->Text();
    const std::string_view trimmed = CompositionCode::Trim(text);
    if (written.size() != trimmed.size())
        __builtin_trap();
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(trimmed[i])) != written[i])
            __builtin_trap();
    }
    std::optional<CompositionCode> again = CompositionCode::Read(written, error);
    if (!again || again->Text() != written)
        __builtin_trap();
    return 0;
}
