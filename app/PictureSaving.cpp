#include "app/PictureSaving.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "state/App.h"
#include "fractal/CompositionCode.h"
#include "support/PngFile.h"

namespace {

// Names tried for one second before giving up: far more than one person saves.
constexpr int maxSuffix = 1000;

std::string TimeStamp(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    if (std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) == 0)
        return "picture";
    return text;
}

} // namespace

std::string PicturesFolder()
{
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    if (pictures && *pictures)
        return (std::filesystem::path(pictures) / "Vornaly").string();
    const char* home = std::getenv("HOME");
    if (home && *home)
        return (std::filesystem::path(home) / "Pictures" / "Vornaly").string();
    return {};
}

void LayOverBlack(uint8_t* rgba, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i)
        rgba[i * 4 + 3] = 255;
}

std::optional<std::string> SaveTargetPicture(const std::string& folder, const std::string& code, std::time_t when,
                                             std::string& error)
{
    if (folder.empty()) {
        error = "no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)";
        return std::nullopt;
    }
    PngFile png;
    int width = 0, height = 0;
    if (!engine || !renderTarget || !engine->Target_ReadPixels(renderTarget, &png.pixels, &width, &height) ||
        width <= 0 || height <= 0) {
        error = "the picture could not be read";
        return std::nullopt;
    }
    png.width = static_cast<uint32_t>(width);
    png.height = static_cast<uint32_t>(height);
    LayOverBlack(png.pixels.data(), png.pixels.size() / 4);
    png.SetText(CompositionCode::pngKeyword, code);
    png.SetText("Software", productName);

    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        error = folder + ": " + failure.message();
        return std::nullopt;
    }
    const std::string stem = (std::filesystem::path(folder) / ("vornaly-" + TimeStamp(when))).string();
    for (int n = 1; n <= maxSuffix; ++n) {
        std::string path = n == 1 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png";
        if (std::filesystem::exists(path, failure))
            continue;
        if (png.WriteNew(path, error))
            return path;
        // Someone else made the file between the look and the write: try the next name.
        if (!std::filesystem::exists(path, failure))
            return std::nullopt;
    }
    error = stem + ": every name up to -" + std::to_string(maxSuffix) + " is taken";
    return std::nullopt;
}
