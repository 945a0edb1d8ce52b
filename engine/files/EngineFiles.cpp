/*
 * Wraps ResourcePacks for the engines. Open creates it on the program's data folder, and every
 * lookup goes through it while it exists. Calls made without it (before Open or after Close) find
 * nothing rather than failing hard.
 */
#include "engine/files/EngineFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/files/DataFolder.h"
#include "engine/files/ResourcePacks.h"

EngineFiles::EngineFiles() = default;

EngineFiles::~EngineFiles() = default;

bool EngineFiles::Open()
{
    // An existing lookup is kept, so a second Open doesn't mount PhysicsFS again.
    if (!packs)
        packs = std::make_unique<ResourcePacks>(ProgramDataFolder());
    return packs->Ready();
}

void EngineFiles::Close()
{
    packs.reset();
}

void EngineFiles::Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
}

void EngineFiles::LogV(const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

void* EngineFiles::Load(const char* name, uint32_t* size)
{
    if (!packs) {
        if (size)
            *size = 0;
        return nullptr;
    }
    return packs->LoadAllocated(name, size);
}

void EngineFiles::Free(void* data)
{
    std::free(data);
}

bool EngineFiles::AttachPack(const char* pack)
{
    return packs && pack && packs->Attach(pack);
}

std::vector<gfxFileEntry> EngineFiles::FindFiles(const char* pattern, bool* failed)
{
    std::string failure;
    std::vector<gfxFileEntry> found;
    if (packs)
        found = packs->FindFiles(pattern, &failure);
    else
        failure = "no file lookup";
    // The failure text is logged here, and failed is set only when a pointer is given.
    if (!failure.empty())
        Log("%s", failure.c_str());
    if (failed)
        *failed = !failure.empty();
    return found;
}

bool EngineFiles::LoadBytes(const char* name, uint32_t size, std::vector<uint8_t>* bytes)
{
    if (!name)
        return false;
    // A nonzero size means name points at the bytes themselves. They are copied as they are,
    // without any lookup.
    if (size != 0) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(name);
        bytes->assign(data, data + size);
        return true;
    }
    return packs && packs->Load(name, bytes);
}
