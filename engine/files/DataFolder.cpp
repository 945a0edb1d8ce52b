/*
 * Finds the folder holding the program's installed data: first the folder placed relative to the
 * executable, then a fixed built-in folder. ProgramDataFolder computes the answer once per
 * process.
 */
#include "engine/files/DataFolder.h"

#include <filesystem>

#ifndef VORNALY_DATA_FROM_BIN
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
        // lexically_normal folds the ".." of the join, so prefix/bin joined with ../share/vornaly
        // becomes prefix/share/vornaly.
        fs::path beside = (fs::path(executableFolder) / relativeDataFolder).lexically_normal();
        if (fs::is_directory(beside, error))
            return beside.string();
    }
    if (!builtInFolder.empty() && fs::is_directory(builtInFolder, error))
        return builtInFolder;
    return {};
}

const std::string& ProgramDataFolder()
{
    static const std::string folder = [] {
        // The executable's own path, not argv[0], which may be a bare name or a link.
        std::error_code error;
        fs::path executable = fs::read_symlink("/proc/self/exe", error);
        // When the link can't be read, the folder is empty, which skips straight to the built-in
        // folder.
        std::string executableFolder = error ? std::string() : executable.parent_path().string();
        return DataFolderFor(executableFolder, VORNALY_DATA_FROM_BIN, VORNALY_DATA_DIR);
    }();
    return folder;
}
