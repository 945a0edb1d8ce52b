#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Engine.h"

class ResourcePacks;

// The files of both real engines, and their log: the file lookup through the packs
// (ResourcePacks) on the program's data folder, files handed out in blocks of malloc
// as Resource_Load hands them, bytes loaded by name or given in memory, and messages
// written to standard error one line each. Without the lookup (before Open, after
// Close) no file is found.
class EngineFiles {
public:
    EngineFiles();
    ~EngineFiles();
    EngineFiles(const EngineFiles&) = delete;
    EngineFiles& operator=(const EngineFiles&) = delete;

    // Makes the lookup unless it is there; false when PhysicsFS cannot be had (the
    // lookup stays, finding files in the folders only, until Close).
    bool Open();
    // Gives the lookup back.
    void Close();

    // The printf format with its arguments, and a line break, on standard error.
    static void Log(const char* format, ...);
    static void LogV(const char* format, va_list args);

    // Resource_Load: the file's bytes in a block of malloc; null (size 0) without them.
    void* Load(const char* name, uint32_t* size);
    // Resource_Free.
    static void Free(void* data);
    bool AttachPack(const char* pack);
    // Resource_FindFiles: a failure, "no file lookup" without one, is logged.
    std::vector<gfxFileEntry> FindFiles(const char* pattern, bool* failed);
    // The bytes of the file by name or, when size is not 0, the size bytes at name.
    bool LoadBytes(const char* name, uint32_t size, std::vector<uint8_t>* bytes);

private:
    std::unique_ptr<ResourcePacks> packs;
};
