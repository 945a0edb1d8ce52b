#include "compose/FileReplacement.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

FileReplacement::~FileReplacement()
{
    if (file) {
        std::fclose(file);
        unlink(temporaryPath.c_str());
    }
}

FILE* FileReplacement::Open(const std::string& path, std::string& error, bool replaceExisting)
{
    finalPath = path;
    replace = replaceExisting;
    std::string name = path + ".XXXXXX";
    int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        error = "can't write '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    temporaryPath = name;
    // mkstemp makes the file private; a picture is for others to read as well.
    fchmod(descriptor, 0644);
    file = fdopen(descriptor, "wb");
    if (!file) {
        error = "can't write '" + path + "': " + std::strerror(errno);
        close(descriptor);
        unlink(temporaryPath.c_str());
    }
    return file;
}

bool FileReplacement::Commit(std::string& error)
{
    bool good = file && std::fflush(file) == 0 && !std::ferror(file);
    int reason = errno;
    if (file && std::fclose(file) != 0 && good) {
        good = false;
        reason = errno;
    }
    file = nullptr;
    // A link is made only where no file is, atomically; rename would replace one.
    if (good && (replace ? std::rename(temporaryPath.c_str(), finalPath.c_str())
                         : link(temporaryPath.c_str(), finalPath.c_str())) != 0) {
        good = false;
        reason = errno;
    }
    if (good && !replace)
        unlink(temporaryPath.c_str());
    if (!good) {
        error = "writing '" + finalPath + "' failed: " + std::strerror(reason);
        unlink(temporaryPath.c_str());
    }
    return good;
}

bool FileReplacement::Write(const std::string& path, const void* bytes, size_t size, std::string& error)
{
    FileReplacement replacement;
    FILE* out = replacement.Open(path, error);
    if (!out)
        return false;
    if (std::fwrite(bytes, 1, size, out) != size) {
        error = "writing '" + path + "' failed: " + std::strerror(errno);
        return false;
    }
    return replacement.Commit(error);
}
