#include "app/UserPictures.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "state/App.h"
#include "app/ResourceLoading.h"
#include "engine/FileSearch.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "support/FreeName.h"
#include "support/PngFile.h"
#include "support/PngHeader.h"

namespace fs = std::filesystem;

namespace {

// Distinct names tried for one dropped picture before giving up.
constexpr int maxNameTries = 1000;
// No PNG within the side limit comes near this; larger files are not read at all.
constexpr uintmax_t maxFileBytes = uintmax_t{256} << 20;

// The bytes the user's pictures took decoded since the last LoadUserPictures.
uint64_t userPictureBytes = 0;

// A user's PNG file: its bytes and its size, from its header.
struct PngOnDisk {
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    uint32_t height = 0;

    // Four bytes a pixel, as decoding it takes.
    uint64_t DecodedBytes() const { return uint64_t{width} * height * 4; }
};

// Reads the file at path and checks that it is a PNG whose header comes first and
// gives at most maxUserPictureSide on either side; nothing of it is decoded yet. On
// failure *why ends a sentence about the file ("is not a PNG").
bool ReadPngHeader(const std::string& path, PngOnDisk* png, std::string* why)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        *why = "is not a file";
        return false;
    }
    uintmax_t length = fs::file_size(path, error);
    if (error || length > maxFileBytes) {
        *why = error ? "can't be read" : "is too large";
        return false;
    }
    std::vector<uint8_t>& bytes = png->bytes;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() != length) {
        *why = "can't be read";
        return false;
    }
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < sizeof signature || std::memcmp(bytes.data(), signature, sizeof signature) != 0) {
        *why = "is not a PNG";
        return false;
    }
    if (!PngHeaderSize(bytes.data(), bytes.size(), &png->width, &png->height)) {
        *why = "is a damaged PNG";
        return false;
    }
    if (png->width > maxUserPictureSide || png->height > maxUserPictureSide) {
        *why = "is over " + std::to_string(maxUserPictureSide) + " pixels wide or high";
        return false;
    }
    return true;
}

// Decodes the whole picture, the only way to know that its data is intact. A picture
// larger than its LoadedSize is scaled down, and the PNG of the smaller picture is in
// *smaller; otherwise *smaller is empty and the file's own bytes are loaded.
bool DecodeForLoading(const PngOnDisk& png, std::vector<uint8_t>* smaller, std::string* why)
{
    std::string decodeError;
    std::optional<PngFile> decoded =
        PngFile::Decode(png.bytes.data(), png.bytes.size(), decodeError, size_t{png.DecodedBytes()});
    if (!decoded || decoded->width != png.width || decoded->height != png.height) {
        *why = "is a damaged PNG";
        return false;
    }
    smaller->clear();
    const int width = static_cast<int>(png.width), height = static_cast<int>(png.height);
    const auto [toWidth, toHeight] = LoadedSize(width, height);
    if (toWidth == width && toHeight == height)
        return true;
    PngFile scaled;
    scaled.width = static_cast<uint32_t>(toWidth);
    scaled.height = static_cast<uint32_t>(toHeight);
    scaled.pixels = ScaledDown(decoded->pixels, width, height, toWidth, toHeight);
    decoded.reset();
    *smaller = scaled.Encode(decodeError);
    if (smaller->empty()) {
        *why = "can't be scaled down: " + decodeError;
        return false;
    }
    return true;
}

// A mipmapped texture of the bytes of a usable PNG; 0 when the engine refuses it.
HTEXTURE TextureOf(const std::vector<uint8_t>& bytes)
{
    return engine->Texture_Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), true);
}

// Registers the texture of the picture's bytes under name after the pictures already
// there, drawn at the size of the file (the texture may hold it scaled down), and adds
// the picture to loadedPictures; the texture is given back when the registry refuses it.
bool AddPicture(const std::string& name, HTEXTURE texture, const PngOnDisk& png)
{
    if (texture == 0)
        return false;
    if (!RegisterPicture(name.c_str(), texture, registry->GraphicsCount(), static_cast<int>(png.width),
                         static_cast<int>(png.height))) {
        engine->Texture_Free(texture);
        return false;
    }
    loadedPictures.Add(name, png.bytes.data(), png.bytes.size());
    return true;
}

// Writes bytes into folder as stem.png, or stem-2.png, stem-3.png and so on, taking
// the first name no file has; nothing is ever overwritten. The name written, or empty on
// failure.
std::string WriteUnderFreeName(const fs::path& folder, const std::string& stem, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    fs::create_directories(folder, error);
    std::string why;
    const std::string path =
        MakeUnderFreeName(folder.string(), stem, '-', ".png", maxNameTries, [&](const std::string& candidate) {
            return WriteNewFile(candidate, bytes.data(), bytes.size(), why);
        });
    return path.empty() ? std::string() : fs::path(path).filename().string();
}

// Copies and registers one dropped file; empty on success, else why it was refused.
std::string TakeDroppedPicture(const std::string& path, const std::string& folder, uint64_t budget, std::string* added)
{
    PngOnDisk png;
    std::vector<uint8_t> smaller;
    std::string why;
    if (!ReadPngHeader(path, &png, &why))
        return why;
    if (userPictureBytes + png.DecodedBytes() > budget)
        return "would take your pictures over " + std::to_string(budget >> 20) + " MB decoded";
    if (!DecodeForLoading(png, &smaller, &why))
        return why;
    const std::vector<uint8_t>& bytes = png.bytes;
    std::error_code error;
    if (fs::equivalent(fs::path(path).parent_path(), folder, error))
        return "is already in your pictures";
    // The engine must take it before anything is copied.
    HTEXTURE texture = TextureOf(smaller.empty() ? bytes : smaller);
    if (texture == 0)
        return "can't be shown";
    std::string stem = fs::path(path).stem().string();
    std::string name = WriteUnderFreeName(folder, stem.empty() ? "picture" : stem, bytes);
    if (name.empty()) {
        engine->Texture_Free(texture);
        return "can't be copied into " + folder;
    }
    if (!AddPicture(name, texture, png))
        return "can't be shown";
    userPictureBytes += png.DecodedBytes();
    *added = name;
    return {};
}

} // namespace

std::string UserPictureFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && fs::path(dataHome).is_absolute())
        return (fs::path(dataHome) / "vornaly" / "pix").string();
    const char* home = std::getenv("HOME");
    if (home && *home)
        return (fs::path(home) / ".local" / "share" / "vornaly" / "pix").string();
    return {};
}

std::vector<std::string> UserPictureFolders(const std::vector<std::string>& moreFolders)
{
    std::vector<std::string> folders;
    const std::string own = UserPictureFolder();
    if (!own.empty())
        folders.push_back(own);
    for (const std::string& folder : moreFolders) {
        std::error_code error;
        const bool again = std::any_of(folders.begin(), folders.end(),
                                       [&](const std::string& taken) { return fs::equivalent(taken, folder, error); });
        if (!folder.empty() && !again)
            folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> UserPictureFiles(const std::vector<std::string>& moreFolders)
{
    std::vector<std::string> names;
    for (const std::string& folder : UserPictureFolders(moreFolders)) {
        for (const gfxFileEntry& entry : FindFiles((folder + "/*.png").c_str())) {
            PngOnDisk png;
            std::string why;
            if (!entry.isDirectory && ReadPngHeader(folder + "/" + entry.name, &png, &why))
                names.push_back(entry.name);
        }
    }
    return names;
}

std::pair<int, int> LoadedSize(int width, int height)
{
    const int longer = std::max(width, height);
    if (longer <= maxLoadedSide)
        return {width, height};
    auto shorter = [longer](int side) {
        return std::max(1, static_cast<int>((int64_t{side} * maxLoadedSide * 2 + longer) / (int64_t{longer} * 2)));
    };
    return width >= height ? std::pair{maxLoadedSide, shorter(height)} : std::pair{shorter(width), maxLoadedSide};
}

std::vector<uint8_t> ScaledDown(const std::vector<uint8_t>& rgba, int width, int height, int toWidth, int toHeight)
{
    // Source columns (and rows) each target pixel covers, with the share of each: the
    // target pixel i spans [i, i + 1) * ratio of the source.
    struct Span {
        int first = 0;
        std::vector<float> weights;
    };
    auto spans = [](int from, int to) {
        std::vector<Span> result(static_cast<size_t>(to));
        const double ratio = static_cast<double>(from) / to;
        for (int i = 0; i < to; ++i) {
            const double start = i * ratio, end = (i + 1) * ratio;
            Span& span = result[static_cast<size_t>(i)];
            span.first = static_cast<int>(start);
            for (int k = span.first; k < from && k < end; ++k) {
                const double covered = std::min<double>(k + 1, end) - std::max<double>(k, start);
                span.weights.push_back(static_cast<float>(covered / ratio));
            }
        }
        return result;
    };
    const std::vector<Span> across = spans(width, toWidth), down = spans(height, toHeight);
    // One source row at a time, scaled across, with colours weighted by alpha.
    std::vector<float> row(static_cast<size_t>(toWidth) * 4), sum(static_cast<size_t>(toWidth) * 4);
    std::vector<uint8_t> result(static_cast<size_t>(toWidth) * static_cast<size_t>(toHeight) * 4);
    for (int y = 0; y < toHeight; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Span& rows = down[static_cast<size_t>(y)];
        for (size_t r = 0; r < rows.weights.size(); ++r) {
            const uint8_t* source =
                rgba.data() + static_cast<size_t>(rows.first + static_cast<int>(r)) * static_cast<size_t>(width) * 4;
            for (int x = 0; x < toWidth; ++x) {
                const Span& columns = across[static_cast<size_t>(x)];
                float premultiplied[4] = {0, 0, 0, 0};
                for (size_t c = 0; c < columns.weights.size(); ++c) {
                    const uint8_t* texel = source + static_cast<size_t>(columns.first + static_cast<int>(c)) * 4;
                    const float alpha = columns.weights[c] * texel[3];
                    for (int k = 0; k < 3; ++k)
                        premultiplied[k] += alpha * texel[k];
                    premultiplied[3] += alpha;
                }
                float* to = sum.data() + static_cast<size_t>(x) * 4;
                for (int k = 0; k < 4; ++k)
                    to[k] += premultiplied[k] * rows.weights[r];
            }
        }
        uint8_t* out = result.data() + static_cast<size_t>(y) * static_cast<size_t>(toWidth) * 4;
        for (int x = 0; x < toWidth; ++x) {
            const float* pixel = sum.data() + static_cast<size_t>(x) * 4;
            const float alpha = pixel[3];
            for (int k = 0; k < 3; ++k)
                out[x * 4 + k] = alpha > 0 ? static_cast<uint8_t>(std::min(255.0f, pixel[k] / alpha + 0.5f)) : 0;
            out[x * 4 + 3] = static_cast<uint8_t>(std::min(255.0f, alpha + 0.5f));
        }
    }
    return result;
}

int LoadUserPictures(uint64_t budget, const std::vector<std::string>& moreFolders)
{
    userPictureBytes = 0;
    if (!engine || !registry)
        return 0;
    int registered = 0;
    std::vector<std::string> leftOut;
    for (const std::string& folder : UserPictureFolders(moreFolders)) {
        for (const gfxFileEntry& entry : FindFiles((folder + "/*.png").c_str())) {
            if (entry.isDirectory)
                continue;
            PngOnDisk png;
            std::vector<uint8_t> smaller;
            std::string why;
            std::string path = folder + "/" + entry.name;
            // Past the budget a file is not decoded at all.
            if (ReadPngHeader(path, &png, &why) && userPictureBytes + png.DecodedBytes() > budget) {
                leftOut.push_back(entry.name);
            } else if (!why.empty() || !DecodeForLoading(png, &smaller, &why)) {
                engine->System_Log("Skipping %s: %s.", path.c_str(), why.c_str());
            } else if (!AddPicture(entry.name, TextureOf(smaller.empty() ? png.bytes : smaller), png)) {
                engine->System_Log("Skipping %s: the engine can't show it.", path.c_str());
            } else {
                userPictureBytes += png.DecodedBytes();
                ++registered;
            }
        }
    }
    if (!leftOut.empty()) {
        const std::string over = "over the " + std::to_string(budget >> 20) + " MB your pictures may take decoded";
        std::string all, shown;
        for (size_t i = 0; i < leftOut.size(); ++i) {
            all += (i ? ", " : "") + leftOut[i];
            if (i < 3)
                shown += (i ? ", " : "") + leftOut[i];
        }
        if (leftOut.size() > 3)
            shown += " and " + std::to_string(leftOut.size() - 3) + " more";
        engine->System_Log("Left out of your pictures, %s: %s.", over.c_str(), all.c_str());
        ShowNotice("Left out " + shown + " (" + over + ")");
    }
    return registered;
}

void TakeDroppedPictures(const std::vector<std::string>& paths, uint64_t budget)
{
    if (!engine || !registry || paths.empty())
        return;
    std::string folder = UserPictureFolder();
    std::vector<std::string> added;
    std::string firstRefusal;
    int refused = 0;
    for (const std::string& path : paths) {
        std::string name;
        std::string why = folder.empty() ? "has no folder to go to (HOME is not set)"
                                         : TakeDroppedPicture(path, folder, budget, &name);
        if (why.empty()) {
            added.push_back(name);
        } else if (refused++ == 0) {
            firstRefusal = "Not added: " + fs::path(path).filename().string() + " " + why;
        }
    }
    std::string text;
    if (added.size() == 1)
        text = "Added " + added[0] + " to your pictures; press N for a new composition";
    else if (!added.empty())
        text = "Added " + std::to_string(added.size()) + " pictures; press N for a new composition";
    if (refused > 0) {
        text += (text.empty() ? "" : ". ") + firstRefusal;
        if (refused > 1)
            text += " (and " + std::to_string(refused - 1) + " more)";
    }
    ShowNotice(text);
}
