#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

// Writes a file under a temporary name beside its final one and moves it into place
// only once it is complete and on the disk: a render that fails half-way, a full disk
// or an interrupt leaves the file that was there before (or none), never a truncated one.
//
// What is at the path decides where the file goes. Nothing, or a regular file, is
// replaced, and the new file keeps the old one's permissions; a symbolic link is
// followed and the file at its end is replaced, the link stays; anything else (a folder,
// a device, a pipe, a socket) is refused. Every output file of vornaly-render is written
// here.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // A file opened and not committed is removed.
    ~FileReplacement();

    // Where writing `path` puts the file: `path` itself, or the end of the symbolic links
    // that start there. False with `error` set when that is neither missing nor a regular
    // file, or cannot be looked at.
    [[nodiscard]] static bool Target(const std::string& path, std::string& target, std::string& error);
    // The two paths name one file, once links are followed: the same file where it
    // exists, the same name in the same folder where it does not.
    [[nodiscard]] static bool SameFile(const std::string& a, const std::string& b);
    // From now on SIGINT, SIGTERM and SIGHUP remove the temporary files open at that
    // moment, then end the process by the signal's default action. A signal that is
    // ignored stays ignored.
    static void RemoveOnSignals();

    // Opens the temporary file; null with `error` set when the path is refused (see
    // Target) or its folder cannot be written. Without `replace` the path is taken as it
    // is: a file, link or anything else at it when Commit comes stays, and Commit fails.
    FILE* Open(const std::string& path, std::string& error, bool replace = true);
    // True with `error` naming the cause when a write to the file has failed.
    [[nodiscard]] bool WriteFailed(std::string& error) const;
    // Writes out, syncs and closes the temporary file and moves it to the path.
    [[nodiscard]] bool Commit(std::string& error);
    // Writes all of `bytes` to the path at once.
    [[nodiscard]] static bool Write(const std::string& path, const void* bytes, size_t size, std::string& error);

private:
    static ssize_t WriteOut(void* self, const char* bytes, size_t size);
    // Removes the temporary file and lets go of its place in the table that signals see.
    void Discard();

    FILE* file = nullptr;
    int descriptor = -1;
    // Index into the table of temporary files that signals remove; -1: not in it.
    int slot = -1;
    // errno of the first write that failed; 0 while none has.
    int writeError = 0;
    // The path as given, for messages, and the path that the file goes to.
    std::string givenPath;
    std::string finalPath;
    std::string temporaryPath;
    bool replace = true;
};
