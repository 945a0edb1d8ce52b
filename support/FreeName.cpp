/*
 * Chooses numbered free file names and creates files only where none exists. MakeUnderFreeName
 * walks the names in order and moves on only on EEXIST; WriteNewFile is such an exclusive creator,
 * and it deletes its file on any failure.
 */
#include "support/FreeName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string NumberedName(const std::string& stem, char separator, int number, const std::string& extension)
{
    // For example, "shot", '-', 3, ".png" gives "shot-3.png", while 1 or less gives "shot.png".
    return number <= 1 ? stem + extension : stem + separator + std::to_string(number) + extension;
}

std::string MakeUnderFreeName(const std::string& folder, const std::string& stem, char separator,
                              const std::string& extension, int maxTries,
                              const std::function<bool(const std::string& path)>& make)
{
    for (int number = 1; number <= maxTries; ++number) {
        const std::string path =
            (std::filesystem::path(folder) / NumberedName(stem, separator, number, extension)).string();
        // A make that fails without setting errno then ends the search instead of trying the next
        // name.
        errno = 0;
        if (make(path))
            return path;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

bool WriteNewFile(const std::string& path, const void* bytes, size_t size, std::string& error)
{
    // O_EXCL makes an existing file fail with EEXIST, which tells MakeUnderFreeName to try the
    // next name.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // On failure the file goes, and errno stays that of the failure.
    auto fail = [&](int reason) {
        error = path + ": " + std::strerror(reason);
        unlink(path.c_str());
        errno = reason;
        return false;
    };
    const auto* from = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(file, from + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of zero bytes with no error is taken as a full disk.
            const int reason = written < 0 ? errno : ENOSPC;
            close(file);
            return fail(reason);
        }
        done += static_cast<size_t>(written);
    }
    // Some file systems report a full disk only when the file is closed.
    if (close(file) != 0)
        return fail(errno);
    return true;
}
