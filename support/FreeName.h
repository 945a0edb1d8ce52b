#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Files that must never replace another: each is created only where no file is, under
// the first free one of the names `stem + extension`, `stem + separator + "2" +
// extension`, "3" and so on.

// The name with that number: 1 is the stem alone.
std::string NumberedName(const std::string& stem, char separator, int number, const std::string& extension);

// Calls make(path) for the folder's numbered names in turn, up to maxTries of them, until
// one succeeds or fails for another reason than a file already at the path (errno
// EEXIST). make must create its file only where none is (an exclusive open, or a link
// that never replaces), so that a file someone makes meanwhile is kept too. The path
// made; empty when a try failed otherwise (its errno kept) or every name was taken
// (errno EEXIST).
std::string MakeUnderFreeName(const std::string& folder, const std::string& stem, char separator,
                              const std::string& extension, int maxTries,
                              const std::function<bool(const std::string& path)>& make);

// Writes the bytes into a new file at path, never replacing one (O_EXCL). On failure (a
// file is there, the folder cannot be written, the disk is full) `error` names the path
// and the cause, errno is kept and no file is left behind.
bool WriteNewFile(const std::string& path, const void* bytes, size_t size, std::string& error);
