#include "engine/pixel/PixelEngine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/files/DataFolder.h"
#include "engine/files/ResourcePacks.h"

PixelEngine::PixelEngine() = default;

PixelEngine::~PixelEngine()
{
    System_Shutdown();
}

bool PixelEngine::System_Initiate()
{
    if (packs)
        return true;
    packs = std::make_unique<ResourcePacks>(ProgramDataFolder());
    if (!packs->Ready()) {
        packs.reset();
        errorMessage = "can't open the file lookup";
        return false;
    }
    return true;
}

void PixelEngine::System_Shutdown()
{
    textures.clear();
    packs.reset();
}

const char* PixelEngine::System_GetErrorMessage()
{
    return errorMessage.c_str();
}

void PixelEngine::System_Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void* PixelEngine::Resource_Load(const char* name, uint32_t* size)
{
    if (!packs) {
        if (size)
            *size = 0;
        return nullptr;
    }
    return packs->LoadAllocated(name, size);
}

void PixelEngine::Resource_Free(void* data)
{
    std::free(data);
}

bool PixelEngine::Resource_AttachPack(const char* pack, const char*)
{
    return packs && pack && packs->Attach(pack);
}

std::vector<gfxFileEntry> PixelEngine::Resource_FindFiles(const char* pattern, bool* failed)
{
    std::string failure;
    std::vector<gfxFileEntry> found;
    if (packs)
        found = packs->FindFiles(pattern, &failure);
    else
        failure = "no file lookup";
    if (!failure.empty())
        System_Log("%s", failure.c_str());
    if (failed)
        *failed = !failure.empty();
    return found;
}

HTEXTURE PixelEngine::Texture_Load(const char* name, uint32_t size, bool)
{
    std::vector<uint8_t> bytes;
    if (!name)
        return 0;
    if (size != 0) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(name);
        bytes.assign(data, data + size);
    } else if (!packs || !packs->Load(name, &bytes)) {
        return 0;
    }
    ImageDecoder::Image image;
    if (!ImageDecoder::Decode(bytes, &image))
        return 0;
    HTEXTURE handle = nextHandle++;
    Texture& texture = textures[handle];
    texture.file = std::move(bytes);
    texture.width = image.width;
    texture.height = image.height;
    return handle;
}

void PixelEngine::Texture_Free(HTEXTURE texture)
{
    textures.erase(texture);
}

int PixelEngine::Texture_GetWidth(HTEXTURE texture, bool)
{
    auto it = textures.find(texture);
    return it == textures.end() ? 0 : it->second.width;
}

int PixelEngine::Texture_GetHeight(HTEXTURE texture, bool)
{
    auto it = textures.find(texture);
    return it == textures.end() ? 0 : it->second.height;
}

const ImageDecoder::Image* PixelEngine::Pixels(HTEXTURE texture)
{
    auto it = textures.find(texture);
    if (it == textures.end())
        return nullptr;
    Texture& t = it->second;
    if (t.texels.rgba.empty()) {
        // The file decoded when it was loaded, and its bytes have not changed since.
        if (!ImageDecoder::Decode(t.file, &t.texels))
            return nullptr;
        ImageDecoder::Premultiply(&t.texels);
    }
    return &t.texels;
}
