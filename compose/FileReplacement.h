#pragma once

#include <cstdio>
#include <string>

// Writes a file under a temporary name beside its final one and moves it into place
// only once it is complete: a render that fails half-way, or a full disk, leaves the
// file that was there before (or none), never a truncated picture.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // A file opened and not committed is removed.
    ~FileReplacement();

    // Opens the temporary file; null with `error` set when the folder cannot be written.
    // Without `replace` a file that is at the path when Commit comes stays as it is,
    // and Commit fails.
    FILE* Open(const std::string& path, std::string& error, bool replace = true);
    // Closes the temporary file and moves it to the path given to Open.
    [[nodiscard]] bool Commit(std::string& error);
    // Writes all of `bytes` to the path at once.
    [[nodiscard]] static bool Write(const std::string& path, const void* bytes, size_t size, std::string& error);

private:
    FILE* file = nullptr;
    std::string finalPath;
    std::string temporaryPath;
    bool replace = true;
};
