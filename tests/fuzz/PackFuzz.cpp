// Mounts arbitrary bytes as a ZIP pack through PhysicsFS, from a file as resource packs
// are mounted, then walks every folder and reads every file whole, as the resource
// lookup reads them. (PHYSFS_mountMemory would be quicker, but leaks its reader on
// unmount in the packaged PhysicsFS, and the program never mounts from memory.)

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include <physfs.h>

namespace {

void ReadAll(const std::string& folder, int depth)
{
    // A pack can only nest as deep as its names are long; the bound keeps a
    // pathological one from taking the run's time.
    if (depth > 32)
        return;
    char** names = PHYSFS_enumerateFiles(folder.c_str());
    if (!names)
        return;
    for (char** name = names; *name; ++name) {
        std::string path = folder.empty() ? *name : folder + "/" + *name;
        PHYSFS_Stat stat;
        if (!PHYSFS_stat(path.c_str(), &stat))
            continue;
        if (stat.filetype == PHYSFS_FILETYPE_DIRECTORY) {
            ReadAll(path, depth + 1);
            continue;
        }
        PHYSFS_File* file = PHYSFS_openRead(path.c_str());
        if (!file)
            continue;
        PHYSFS_sint64 length = PHYSFS_fileLength(file);
        if (length >= 0 && length <= (1 << 24)) {
            std::vector<uint8_t> bytes(static_cast<size_t>(length));
            PHYSFS_readBytes(file, bytes.data(), static_cast<PHYSFS_uint64>(length));
        }
        PHYSFS_close(file);
    }
    PHYSFS_freeList(names);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = PHYSFS_init(nullptr) != 0;
    static const std::string pack = "/tmp/vornaly_pack_fuzz_" + std::to_string(getpid()) + ".paq";
    if (!ready)
        return 0;
    FILE* file = std::fopen(pack.c_str(), "wb");
    if (!file)
        return 0;
    bool written = std::fwrite(data, 1, size, file) == size;
    written = std::fclose(file) == 0 && written;
    if (written && PHYSFS_mount(pack.c_str(), nullptr, 1)) {
        ReadAll("", 0);
        PHYSFS_unmount(pack.c_str());
    }
    std::remove(pack.c_str());
    return 0;
}
