#include "app/PictureSaving.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "state/App.h"
#include "fractal/CompositionCode.h"
#include "support/FreeName.h"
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

// The value of an environment variable that names a folder; empty when it is unset or
// relative, which the base-directory rules say to ignore.
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && std::filesystem::path(value).is_absolute() ? value : std::string();
}

// The pictures folder that the user-dirs.dirs file at `path` names, as desktops write
// it: XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path in double quotes, with a
// backslash before a quote or backslash in the name. Empty when the file names none,
// or only a relative one.
std::string PicturesOfUserDirs(const std::filesystem::path& path, const std::string& home)
{
    std::ifstream file(path);
    std::string line;
    std::string found;
    const std::string_view key = "XDG_PICTURES_DIR";
    while (std::getline(file, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
            continue;
        at = line.find_first_not_of(" \t", at + key.size());
        if (at == std::string::npos || line[at] != '=')
            continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line[at] != '"')
            continue;
        std::string value;
        bool closed = false;
        for (size_t i = at + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed)
            continue;
        const std::string_view homePrefix = "$HOME";
        if (value.compare(0, homePrefix.size(), homePrefix) == 0 &&
            (value.size() == homePrefix.size() || value[homePrefix.size()] == '/')) {
            if (home.empty())
                continue;
            value = home + value.substr(homePrefix.size());
        }
        // The last line that names a folder counts, as the desktop's own reader does.
        if (std::filesystem::path(value).is_absolute())
            found = value;
    }
    return found;
}

// What keeps `folder` from taking a new file, said so that the user can mend it: a
// link that leads nowhere, a file where a folder should be, a folder without
// permission; `failure` is what the system said, for anything else.
std::string FolderProblem(const std::filesystem::path& folder, const std::error_code& failure)
{
    namespace fs = std::filesystem;
    fs::path at;
    fs::path deepest;
    for (const fs::path& step : folder) {
        at /= step;
        std::error_code none;
        fs::file_status link = fs::symlink_status(at, none);
        if (none || !fs::exists(link))
            break;
        fs::file_status target = fs::status(at, none);
        if (fs::is_symlink(link) && !fs::exists(target))
            return at.string() + " is a link to " + fs::read_symlink(at, none).string() + ", which does not exist";
        if (!fs::is_directory(target))
            return at.string() + " is not a folder";
        deepest = at;
    }
    const bool refused = failure == std::errc::permission_denied || failure == std::errc::operation_not_permitted ||
                         (!deepest.empty() && access(deepest.c_str(), W_OK | X_OK) != 0);
    if (refused && !deepest.empty())
        return "no permission to write into the folder " + deepest.string();
    if (failure == std::errc::read_only_file_system)
        return (deepest.empty() ? folder : deepest).string() + " is on a read-only disk";
    return folder.string() + ": " + failure.message();
}

} // namespace

std::string PicturesFolder()
{
    std::string pictures = AbsoluteVariable("XDG_PICTURES_DIR");
    const char* home = std::getenv("HOME");
    const std::string homeFolder = home ? home : "";
    if (pictures.empty()) {
        std::string config = AbsoluteVariable("XDG_CONFIG_HOME");
        if (config.empty() && !homeFolder.empty())
            config = (std::filesystem::path(homeFolder) / ".config").string();
        if (!config.empty())
            pictures = PicturesOfUserDirs(std::filesystem::path(config) / "user-dirs.dirs", homeFolder);
    }
    if (pictures.empty() && !homeFolder.empty())
        pictures = (std::filesystem::path(homeFolder) / "Pictures").string();
    return pictures.empty() ? std::string() : (std::filesystem::path(pictures) / "Vornaly").string();
}

std::string FavouritesFolder(const std::string& pictures)
{
    return pictures.empty() ? std::string() : (std::filesystem::path(pictures) / "Favourites").string();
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
        error = FolderProblem(folder, failure);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes = png.Encode(error);
    if (bytes.empty())
        return std::nullopt;
    const std::string stem = "vornaly-" + TimeStamp(when);
    std::string path = MakeUnderFreeName(folder, stem, '-', ".png", maxSuffix, [&](const std::string& candidate) {
        return WriteNewFile(candidate, bytes.data(), bytes.size(), error);
    });
    if (!path.empty())
        return path;
    const int reason = errno;
    if (reason == EEXIST)
        error = (std::filesystem::path(folder) / stem).string() + ": every name up to -" + std::to_string(maxSuffix) +
                " is taken";
    else if (reason == EACCES || reason == EPERM || reason == EROFS)
        error = FolderProblem(folder, std::make_error_code(static_cast<std::errc>(reason)));
    return std::nullopt;
}
