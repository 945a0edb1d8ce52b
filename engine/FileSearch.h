#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"

// Searches the real file system for "folder\*.ext" (or "folder/*.ext") relative to the
// working folder. Entries whose names end in .ext, compared case-insensitively, folders
// included and flagged, in case-insensitive name order. Links are followed; entries that
// are then neither a file nor a folder are left out. A missing folder gives nothing. A
// folder that is there but can't be listed (not a folder, a broken link, an error while
// reading it) gives nothing and, with failure given, the reason in it.
std::vector<gfxFileEntry> FindFiles(const char* pattern, std::string* failure = nullptr);

// FindFiles in the working folder when it holds the pattern's folder; otherwise, with
// a data folder given and nothing by the folder's name in the working folder, the same
// search in the data folder (names stay without it).
std::vector<gfxFileEntry> FindFilesOrInData(const char* pattern, const std::string& dataFolder,
                                            std::string* failure = nullptr);

// "a\b\c.png" -> "a/b/c.png"; strips a leading "./".
std::string NormalizePath(const char* name);

// The regular file (links followed) that name stands for under folder, or an empty path.
// Each backslash in name is tried as a separator and as part of a name, so that a file
// whose own name holds one is found; "." and ".." never match, so nothing outside
// folder is named except through a link.
std::filesystem::path FindRealFile(const std::filesystem::path& folder, const char* name);
