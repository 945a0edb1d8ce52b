#pragma once

#include <cstdint>
#include <string>

// What this process may still take, as the system tells it: the memory the system
// reports available (MemAvailable of /proc/meminfo), the address space left under the
// process's limit (RLIMIT_AS less the process's VmSize), and the memory left under the
// memory limits of its control group and every group above it (memory.max less
// memory.current, cgroup v2). Each figure is in bytes, -1 where there is no limit or
// it cannot be read.
class MemoryLimits {
public:
    int64_t available = -1;
    int64_t addressSpaceLeft = -1;
    int64_t cgroupLeft = -1;

    // The figures of this process now.
    static MemoryLimits Read();

    // The smaller of available and cgroupLeft, -1 when neither is known: the memory
    // that may still become resident.
    int64_t ResidentRoom() const;

    // The "MemAvailable:" line of /proc/meminfo text, in bytes; -1 without one.
    static int64_t ParseMemAvailable(const std::string& meminfo);
    // The "VmSize:" line of /proc/self/status text, in bytes; -1 without one.
    static int64_t ParseVmSize(const std::string& status);
    // A cgroup v2 memory.max or memory.current file: a number of bytes, or -1 for
    // "max" and for anything unreadable.
    static int64_t ParseCgroupBytes(const std::string& text);
    // The cgroup v2 path of /proc/self/cgroup text (the "0::" line), or "" without one.
    static std::string ParseCgroupPath(const std::string& cgroup);
};
