#include "app/UserPictures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "state/App.h"
#include "app/ResourceLoading.h"
#include "engine/FileSearch.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "support/PngFile.h"
#include "support/PngHeader.h"

namespace fs = std::filesystem;

namespace {

// Distinct names tried for one dropped picture before giving up.
constexpr int maxNameTries = 1000;
// No PNG within the side limit comes near this; larger files are not read at all.
constexpr uintmax_t maxFileBytes = uintmax_t{256} << 20;

// Reads the file at path and checks that it is a PNG that decodes completely and
// measures at most maxUserPictureSide on either side. On success the file's bytes are
// in *bytes; on failure *why ends a sentence about the file ("is not a PNG").
bool ReadUsablePng(const std::string& path, std::vector<uint8_t>* bytes, std::string* why)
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
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || bytes->size() != length) {
        *why = "can't be read";
        return false;
    }
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes->size() < sizeof signature || std::memcmp(bytes->data(), signature, sizeof signature) != 0) {
        *why = "is not a PNG";
        return false;
    }
    if (PngSideOver(bytes->data(), bytes->size(), maxUserPictureSide)) {
        *why = "is over " + std::to_string(maxUserPictureSide) + " pixels wide or high";
        return false;
    }
    // Decoding the whole picture is the only way to know that its data is intact.
    std::string decodeError;
    const size_t byteLimit = size_t{maxUserPictureSide} * maxUserPictureSide * 4;
    if (!PngFile::Decode(bytes->data(), bytes->size(), decodeError, byteLimit)) {
        *why = "is a damaged PNG";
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
// there, and adds the picture to loadedPictures; the texture is given back when the
// registry refuses it.
bool AddPicture(const std::string& name, HTEXTURE texture, const std::vector<uint8_t>& bytes)
{
    if (texture == 0)
        return false;
    if (!RegisterPicture(name.c_str(), texture, registry->GraphicsCount())) {
        engine->Texture_Free(texture);
        return false;
    }
    loadedPictures.Add(name, bytes.data(), bytes.size());
    return true;
}

// Writes bytes into folder as stem.png, or stem-2.png, stem-3.png and so on, taking
// the first name no file has: a file is created only if it does not exist yet, so
// nothing is ever overwritten. The name written, or empty on failure.
std::string WriteUnderFreeName(const fs::path& folder, const std::string& stem, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    fs::create_directories(folder, error);
    for (int n = 1; n <= maxNameTries; ++n) {
        std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        std::string path = (folder / name).string();
        FILE* file = std::fopen(path.c_str(), "wbx");
        if (!file) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        written = std::fclose(file) == 0 && written;
        if (!written) {
            fs::remove(path, error);
            return {};
        }
        return name;
    }
    return {};
}

// Copies and registers one dropped file; empty on success, else why it was refused.
std::string TakeDroppedPicture(const std::string& path, const std::string& folder, std::string* added)
{
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadUsablePng(path, &bytes, &why))
        return why;
    std::error_code error;
    if (fs::equivalent(fs::path(path).parent_path(), folder, error))
        return "is already in your pictures";
    // The engine must take it before anything is copied.
    HTEXTURE texture = TextureOf(bytes);
    if (texture == 0)
        return "can't be shown";
    std::string stem = fs::path(path).stem().string();
    std::string name = WriteUnderFreeName(folder, stem.empty() ? "picture" : stem, bytes);
    if (name.empty()) {
        engine->Texture_Free(texture);
        return "can't be copied into " + folder;
    }
    if (!AddPicture(name, texture, bytes))
        return "can't be shown";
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

int LoadUserPictures()
{
    std::string folder = UserPictureFolder();
    if (!engine || !registry || folder.empty())
        return 0;
    int registered = 0;
    for (const gfxFileEntry& entry : FindFiles((folder + "/*.png").c_str())) {
        if (entry.isDirectory)
            continue;
        std::vector<uint8_t> bytes;
        std::string why;
        std::string path = folder + "/" + entry.name;
        if (!ReadUsablePng(path, &bytes, &why)) {
            engine->System_Log("Skipping %s: %s.", path.c_str(), why.c_str());
        } else if (!AddPicture(entry.name, TextureOf(bytes), bytes)) {
            engine->System_Log("Skipping %s: the engine can't show it.", path.c_str());
        } else {
            ++registered;
        }
    }
    return registered;
}

void TakeDroppedPictures(const std::vector<std::string>& paths)
{
    if (!engine || !registry || paths.empty())
        return;
    std::string folder = UserPictureFolder();
    std::vector<std::string> added;
    std::string firstRefusal;
    int refused = 0;
    for (const std::string& path : paths) {
        std::string name;
        std::string why =
            folder.empty() ? "has no folder to go to (HOME is not set)" : TakeDroppedPicture(path, folder, &name);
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
