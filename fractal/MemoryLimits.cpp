/*
 * Gathers the three MemoryLimits figures on Linux from /proc and the cgroup v2 tree, with one
 * small parser per file's text; on other systems Read leaves all three at -1. Every parser answers
 * -1 for text it cannot use, and Smaller treats -1 as no figure, so combining two figures keeps
 * whichever one is known.
 */
#include "fractal/MemoryLimits.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return "";
    // A missing or unreadable file gives "", which every parser turns into -1 or "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number after `key` on its own line, in kB, as bytes; -1 without one.
int64_t KilobytesOf(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The key must start the line; the rest of the line, after the number, is ignored.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        char* end = nullptr;
        // strtoll skips the padding, so "MemAvailable:   123456 kB" gives 123456 * 1024 =
        // 126418944 bytes.
        const long long kb = std::strtoll(line.c_str() + key.size(), &end, 10);
        if (end == line.c_str() + key.size() || kb < 0)
            return -1;
        return static_cast<int64_t>(kb) * 1024;
    }
    return -1;
}

// The smaller of two figures where -1 means none.
int64_t Smaller(int64_t a, int64_t b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

} // namespace

int64_t MemoryLimits::ParseMemAvailable(const std::string& meminfo)
{
    return KilobytesOf(meminfo, "MemAvailable:");
}

int64_t MemoryLimits::ParseVmSize(const std::string& status)
{
    return KilobytesOf(status, "VmSize:");
}

int64_t MemoryLimits::ParseCgroupBytes(const std::string& text)
{
    char* end = nullptr;
    const long long bytes = std::strtoll(text.c_str(), &end, 10);
    // "max\n" has no digits and gives -1; "536870912\n" gives 536870912, while anything after the
    // digits other than a newline is refused.
    if (end == text.c_str() || bytes < 0 || (*end != '\0' && *end != '\n'))
        return -1;
    return static_cast<int64_t>(bytes);
}

std::string MemoryLimits::ParseCgroupPath(const std::string& cgroup)
{
    std::istringstream lines(cgroup);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, 3, "0::") == 0)
            return line.substr(3);
    return "";
}

int64_t MemoryLimits::ResidentRoom() const
{
    return Smaller(available, cgroupLeft);
}

MemoryLimits MemoryLimits::Read()
{
    MemoryLimits limits;
#if defined(__linux__)
    limits.available = ParseMemAvailable(ReadFile("/proc/meminfo"));
    rlimit addressSpace{};
    if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY) {
        const int64_t used = ParseVmSize(ReadFile("/proc/self/status"));
        const auto limit = static_cast<int64_t>(addressSpace.rlim_cur);
        // With VmSize unreadable the whole limit counts as left; a process already past its limit
        // has 0 left, not a negative figure.
        limits.addressSpaceLeft = used < 0 ? limit : std::max<int64_t>(0, limit - used);
    }
    // The group's own limit and every one above it count.
    const std::string root = "/sys/fs/cgroup";
    std::string path = ParseCgroupPath(ReadFile("/proc/self/cgroup"));
    // "/a/b" is read, then "/a", then the path empties, so /sys/fs/cgroup itself is never read.
    while (!path.empty() && path != "/") {
        const int64_t max = ParseCgroupBytes(ReadFile(root + path + "/memory.max"));
        const int64_t current = ParseCgroupBytes(ReadFile(root + path + "/memory.current"));
        if (max >= 0 && current >= 0)
            limits.cgroupLeft = Smaller(limits.cgroupLeft, std::max<int64_t>(0, max - current));
        path = path.substr(0, path.find_last_of('/'));
    }
#endif
    return limits;
}
