/*
 * Keeps PhysicsFS's search path in order: packs, then the working folder, then the data folder.
 * Folders are mounted by appending, so Attach unmounts them, appends the pack and lets
 * SyncWorkingFolder put them back behind it. Load calls SyncWorkingFolder to follow the process's
 * current folder. Names PhysicsFS won't open are retried on the real file system.
 */
#include "engine/files/ResourcePacks.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <physfs.h>

#include "engine/FileSearch.h"

namespace fs = std::filesystem;

ResourcePacks::ResourcePacks(std::string folder) : dataFolder(std::move(folder))
{
    // An already initialised PhysicsFS is reused, and ready decides whether the destructor
    // deinitialises it.
    ready = PHYSFS_isInit() || PHYSFS_init(nullptr);
    if (!ready)
        return;
    // The user's pictures may be links, or pix/ itself one: the search follows them,
    // so the lookup does too.
    PHYSFS_permitSymbolicLinks(1);
    SyncWorkingFolder();
}

ResourcePacks::~ResourcePacks()
{
    if (ready)
        PHYSFS_deinit();
}

void ResourcePacks::UnmountFolders()
{
    if (!mountedFolder.empty())
        PHYSFS_unmount(mountedFolder.c_str());
    mountedFolder.clear();
    if (dataMounted)
        PHYSFS_unmount(dataFolder.c_str());
    dataMounted = false;
}

void ResourcePacks::SyncWorkingFolder()
{
    std::error_code error;
    std::string folder = fs::current_path(error).string();
    // When the current folder is unchanged or can't be read, the mounts stay as they are, so
    // repeated lookups cost one path query.
    if (error || folder == mountedFolder)
        return;
    UnmountFolders();
    // A failed mount leaves mountedFolder empty, so the next sync tries again.
    mountedFolder = PHYSFS_mount(folder.c_str(), nullptr, 1) ? folder : std::string();
    // A data folder that is the working folder is already searched.
    if (!dataFolder.empty() && dataFolder != folder)
        dataMounted = PHYSFS_mount(dataFolder.c_str(), nullptr, 1) != 0;
}

bool ResourcePacks::Attach(const char* pack)
{
    if (!ready || !pack || !*pack)
        return false;
    auto isFile = [](const fs::path& path) {
        std::error_code error;
        return fs::is_regular_file(path, error);
    };
    std::error_code error;
    std::string name = NormalizePath(pack);
    fs::path path = fs::absolute(name, error);
    if (error)
        return false;
    // The data folder is tried only when the working folder has no such file.
    if (!isFile(path) && !dataFolder.empty())
        path = fs::path(dataFolder) / name;
    if (!isFile(path))
        return false;
    std::string full = path.string();
    // Packs go before the folders: take them off, append, put them back.
    UnmountFolders();
    bool attached = PHYSFS_mount(full.c_str(), nullptr, 1) != 0;
    if (attached)
        packs.push_back(full);
    SyncWorkingFolder();
    return attached;
}

bool ResourcePacks::Load(const char* name, std::vector<uint8_t>* bytes)
{
    if (!ready || !name)
        return false;
    SyncWorkingFolder();
    std::string path = NormalizePath(name);
    if (path.empty())
        return false;
    PHYSFS_File* file = PHYSFS_openRead(path.c_str());
    if (!file)
        return LoadFromFolders(name, bytes);
    PHYSFS_sint64 length = PHYSFS_fileLength(file);
    // Lengths outside 0..2^31-1 are refused, which keeps the size within the uint32_t that
    // LoadAllocated reports.
    bool ok = length >= 0 && length <= 0x7fffffff;
    if (ok) {
        bytes->resize(static_cast<size_t>(length));
        // Only a read of the full length counts as success.
        ok = PHYSFS_readBytes(file, bytes->data(), static_cast<PHYSFS_uint64>(length)) == length;
    }
    PHYSFS_close(file);
    return ok;
}

void* ResourcePacks::LoadAllocated(const char* name, uint32_t* size)
{
    std::vector<uint8_t> bytes;
    if (size)
        *size = 0;
    if (!name || !Load(name, &bytes))
        return nullptr;
    void* data = std::malloc(bytes.size() + 1);
    if (!data)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    if (size)
        *size = static_cast<uint32_t>(bytes.size());
    return data;
}

bool ResourcePacks::LoadFromFolders(const char* name, std::vector<uint8_t>* bytes) const
{
    std::error_code error;
    // The same order as the mounts: the working folder, then the data folder.
    fs::path file = FindRealFile(fs::current_path(error), name);
    if (file.empty() && !dataFolder.empty())
        file = FindRealFile(dataFolder, name);
    if (file.empty())
        return false;
    std::ifstream in(file, std::ios::binary);
    std::uintmax_t length = fs::file_size(file, error);
    if (!in || error || length > 0x7fffffff)
        return false;
    bytes->resize(static_cast<size_t>(length));
    // An empty file succeeds without a read.
    return length == 0 || in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(length));
}

std::vector<gfxFileEntry> ResourcePacks::FindFiles(const char* pattern, std::string* failure) const
{
    // FindFilesOrInData resolves the pattern and is given the data folder for its fallback.
    return FindFilesOrInData(pattern, dataFolder, failure);
}
