/*
 * Finds the folder of the program's data. It tries a relative path beside the executable first,
 * then a fixed install folder, and gives an empty string when neither exists. ProgramDataFolder
 * works it out on the first call and keeps it.
 */
#include "platform/DataFolder.h"

#include <SDL.h>
#include <filesystem>

#ifndef VORNALY_DATA_FROM_BIN
// These defaults can be replaced by definitions given at build time.
#define VORNALY_DATA_FROM_BIN "../share/vornaly"
#endif
#ifndef VORNALY_DATA_DIR
#define VORNALY_DATA_DIR "/usr/local/share/vornaly"
#endif

namespace fs = std::filesystem;

std::string DataFolderFor(const std::string& executableFolder, const std::string& relativeDataFolder,
                          const std::string& builtInFolder)
{
    std::error_code error;
    if (!executableFolder.empty() && !relativeDataFolder.empty()) {
        // lexically_normal folds the ".." without touching the file system, so "x/bin/" joined
        // with "../share/vornaly" becomes "x/share/vornaly".
        fs::path beside = (fs::path(executableFolder) / relativeDataFolder).lexically_normal();
        // An error from is_directory lands in `error` and counts as no folder.
        if (fs::is_directory(beside, error))
            return beside.string();
    }
    if (!builtInFolder.empty() && fs::is_directory(builtInFolder, error))
        return builtInFolder;
    return {};
}

const std::string& ProgramDataFolder()
{
    // A static local is initialised once, on the first call, and the language makes that
    // initialisation thread-safe.
    static const std::string folder = [] {
        // SDL reads the executable's own path (on Linux /proc/self/exe), not argv[0].
        char* base = SDL_GetBasePath();
        std::string executableFolder = base ? base : "";
        SDL_free(base);
        return DataFolderFor(executableFolder, VORNALY_DATA_FROM_BIN, VORNALY_DATA_DIR);
    }();
    return folder;
}
