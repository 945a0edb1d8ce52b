#pragma once

#include <string>

// Where an installed program finds its packs and pictures when the working folder
// lacks them. An installation lays the data folder out at a fixed place relative to
// the executable (bin/ and share/vornaly/ under one prefix), so a prefix that is
// moved elsewhere as a whole still works; the prefix the build was configured for is
// the fallback.

// The first of these folders that exists: executableFolder joined with
// relativeDataFolder, then builtInFolder. Empty when neither exists or both are empty.
std::string DataFolderFor(const std::string& executableFolder, const std::string& relativeDataFolder,
                          const std::string& builtInFolder);

// The data folder of this process's executable, looked up once.
const std::string& ProgramDataFolder();
