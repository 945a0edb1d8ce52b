#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"

// Read-only file lookup over PhysicsFS: ZIP packs in the order attached, then the
// working folder, then the program's data folder (if any). Names may use
// backslashes. One instance per process, since PhysicsFS itself is process-wide.
class ResourcePacks {
public:
    // folder: the data folder, absolute, looked in after the working folder; empty for none.
    explicit ResourcePacks(std::string folder = {});
    ~ResourcePacks();
    ResourcePacks(const ResourcePacks&) = delete;
    ResourcePacks& operator=(const ResourcePacks&) = delete;

    bool Ready() const { return ready; }

    // Mounts a ZIP archive found relative to the working folder or, when it is not
    // there, to the data folder. A missing file, a folder or anything that is not an
    // archive is not attached (false).
    bool Attach(const char* pack);

    // The file's bytes, or false when it is absent or the name is unsafe. Names that
    // PhysicsFS refuses but the folder search returns (a ':' or a '\' of the file's own
    // name) are looked up in the working and data folders themselves.
    bool Load(const char* name, std::vector<uint8_t>* bytes);
    // Load's bytes in a block of malloc, given back with free, as the engine's
    // Resource_Load hands them out; null (size 0) when Load fails. One spare byte makes
    // even an empty file a valid pointer.
    void* LoadAllocated(const char* name, uint32_t* size);

    // FindFiles of "folder\*.ext" in the working folder when it has that folder,
    // otherwise in the data folder: the working folder's pictures replace the
    // installed ones as a whole. A folder that can't be listed gives nothing and the
    // reason in failure (see ::FindFiles).
    std::vector<gfxFileEntry> FindFiles(const char* pattern, std::string* failure = nullptr) const;

private:
    // The working folder is looked up after the packs; it is remounted whenever the
    // process has changed folder since the last lookup. The data folder stays last.
    void SyncWorkingFolder();
    // Unmounts the working and data folders, so that a pack can be appended before them.
    void UnmountFolders();
    // Load's lookup on the real file system, for the names PhysicsFS refuses.
    bool LoadFromFolders(const char* name, std::vector<uint8_t>* bytes) const;

    bool ready = false;
    std::string dataFolder;
    bool dataMounted = false;
    std::string mountedFolder;
    std::vector<std::string> packs;
};
