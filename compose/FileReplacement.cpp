#include "compose/FileReplacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The temporary files that a signal removes. A slot is claimed (1) while its path is
// filled in and holds a path to remove (2) until the file is moved into place or gone;
// the handler reads only slots in state 2, so it never sees a path half written.
constexpr int slotCount = 16;
struct TemporaryFile {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
TemporaryFile temporaryFiles[slotCount];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

int ClaimSlot(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        int free = 0;
        if (temporaryFiles[i].state.compare_exchange_strong(free, 1)) {
            std::memcpy(temporaryFiles[i].path, path.c_str(), path.size() + 1);
            temporaryFiles[i].state.store(2);
            return i;
        }
    }
    return -1;
}

// Only async-signal-safe calls: unlink, sigaction, raise.
extern "C" void RemoveTemporaryFiles(int signal)
{
    for (TemporaryFile& temporary : temporaryFiles) {
        if (temporary.state.load() == 2)
            unlink(temporary.path);
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Blocked until the handler returns; then the default action ends the process.
    raise(signal);
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "folder";
    if (S_ISCHR(mode))
        return "character device";
    if (S_ISBLK(mode))
        return "block device";
    if (S_ISFIFO(mode))
        return "named pipe";
    if (S_ISSOCK(mode))
        return "socket";
    return "special file";
}

std::string Folder(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links that start at `path` to the path they end at. `info` is
// that path's lstat, `exists` whether there is anything there. False with `reason` as
// errno when a link cannot be read or the links go round.
bool FollowLinks(const std::string& path, std::string& end, struct stat& info, bool& exists, int& reason)
{
    end = path;
    // As many links as the kernel follows in a path.
    for (int links = 0; links <= 40; ++links) {
        if (lstat(end.c_str(), &info) != 0) {
            exists = false;
            reason = errno;
            return errno == ENOENT;
        }
        exists = true;
        if (!S_ISLNK(info.st_mode))
            return true;
        std::string to(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        ssize_t length = readlink(end.c_str(), to.data(), to.size());
        if (length < 0 || static_cast<size_t>(length) >= to.size()) {
            reason = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        to.resize(static_cast<size_t>(length));
        end = to.front() == '/' ? to : Folder(end) + "/" + to;
    }
    reason = ELOOP;
    return false;
}

bool Resolve(const std::string& path, std::string& target, struct stat& info, bool& exists, std::string& error)
{
    int reason = 0;
    if (!FollowLinks(path, target, info, exists, reason)) {
        error = "can't write '" + path + "': " + std::strerror(reason);
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        error = "won't write over '" + path + "': it is " + (target == path ? "a " : "a link to a ") +
                KindOf(info.st_mode) + ", not a regular file";
        return false;
    }
    return true;
}

// What a path names: its device and inode where it exists, its folder's real path and
// its name where it does not.
std::string Identity(const std::string& path)
{
    std::string end;
    struct stat info;
    bool exists = false;
    int reason = 0;
    if (!FollowLinks(path, end, info, exists, reason))
        end = path;
    if (stat(end.c_str(), &info) == 0)
        return "@" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    char* folder = realpath(Folder(end).c_str(), nullptr);
    if (!folder)
        return end;
    std::string identity = std::string(folder) + "/" + Name(end);
    std::free(folder);
    return identity;
}

// A name for the temporary file that no one else is likely to pick: the final name, a
// dot and six letters or digits.
std::string TemporaryName(const std::string& path)
{
    static uint64_t state = 0;
    if (state == 0) {
        timespec now = {};
        clock_gettime(CLOCK_REALTIME, &now);
        state = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
                (static_cast<uint64_t>(getpid()) << 40) ^ 0x9E3779B97F4A7C15ull;
    }
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = path + ".";
    for (int i = 0; i < 6; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        name += letters[state % (sizeof letters - 1)];
    }
    return name;
}

} // namespace

FileReplacement::~FileReplacement()
{
    Discard();
}

bool FileReplacement::Target(const std::string& path, std::string& target, std::string& error)
{
    struct stat info;
    bool exists = false;
    return Resolve(path, target, info, exists, error);
}

bool FileReplacement::SameFile(const std::string& a, const std::string& b)
{
    return Identity(a) == Identity(b);
}

void FileReplacement::RemoveOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = RemoveTemporaryFiles;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

void FileReplacement::Discard()
{
    if (file)
        std::fclose(file);
    file = nullptr;
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
    if (!temporaryPath.empty())
        unlink(temporaryPath.c_str());
    temporaryPath.clear();
    if (slot >= 0)
        temporaryFiles[slot].state.store(0);
    slot = -1;
}

ssize_t FileReplacement::WriteOut(void* self, const char* bytes, size_t size)
{
    auto* replacement = static_cast<FileReplacement*>(self);
    size_t done = 0;
    while (done < size) {
        ssize_t written = ::write(replacement->descriptor, bytes + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (!replacement->writeError)
                replacement->writeError = written < 0 ? errno : ENOSPC;
            // stdio takes 0 as the failure.
            return 0;
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

FILE* FileReplacement::Open(const std::string& path, std::string& error, bool replaceExisting)
{
    Discard();
    givenPath = path;
    replace = replaceExisting;
    writeError = 0;
    struct stat existing = {};
    bool exists = false;
    finalPath = path;
    if (replace && !Resolve(path, finalPath, existing, exists, error))
        return nullptr;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporaryPath = TemporaryName(finalPath);
        // In the table before the file exists, so that no moment is left without it.
        slot = ClaimSlot(temporaryPath);
        descriptor = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0)
            break;
        int reason = errno;
        if (slot >= 0)
            temporaryFiles[slot].state.store(0);
        slot = -1;
        temporaryPath.clear();
        if (reason != EEXIST) {
            error = "can't write '" + path + "': " + std::strerror(reason);
            return nullptr;
        }
    }
    if (descriptor < 0) {
        error = "can't write '" + path + "': no free temporary name";
        return nullptr;
    }
    // The file keeps the owner of the one it replaces where that is allowed (root may;
    // others' files become the writer's own), and its permissions, set after the owner
    // since a change of owner clears the set-id bits. A new picture is for others to
    // read as well.
    [[maybe_unused]] bool ownerKept = !exists || fchown(descriptor, existing.st_uid, existing.st_gid) == 0;
    fchmod(descriptor, exists ? existing.st_mode & 07777 : 0644);
    cookie_io_functions_t functions = {};
    functions.write = WriteOut;
    file = fopencookie(this, "w", functions);
    if (!file) {
        error = "can't write '" + path + "': " + std::strerror(errno);
        Discard();
    }
    return file;
}

bool FileReplacement::WriteFailed(std::string& error) const
{
    if (writeError == 0)
        return false;
    error = "writing '" + givenPath + "' failed: " + std::strerror(writeError);
    return true;
}

bool FileReplacement::Commit(std::string& error)
{
    if (!file) {
        error = "writing '" + givenPath + "' failed: the file is not open";
        return false;
    }
    int reason = 0;
    if (std::fflush(file) != 0 || std::ferror(file))
        reason = writeError ? writeError : EIO;
    std::fclose(file);
    file = nullptr;
    // A full disk can show only when the data goes to it.
    if (reason == 0 && fsync(descriptor) != 0)
        reason = errno;
    if (close(descriptor) != 0 && reason == 0)
        reason = errno;
    descriptor = -1;
    // A link is made only where nothing is, atomically; rename replaces the file.
    if (reason == 0 && (replace ? std::rename(temporaryPath.c_str(), finalPath.c_str())
                                : link(temporaryPath.c_str(), finalPath.c_str())) != 0)
        reason = errno;
    if (reason == 0 && replace)
        temporaryPath.clear();
    Discard();
    if (reason != 0)
        error = "writing '" + givenPath + "' failed: " + std::strerror(reason);
    return reason == 0;
}

bool FileReplacement::Write(const std::string& path, const void* bytes, size_t size, std::string& error)
{
    FileReplacement replacement;
    FILE* out = replacement.Open(path, error);
    if (!out)
        return false;
    std::fwrite(bytes, 1, size, out);
    return replacement.Commit(error);
}
