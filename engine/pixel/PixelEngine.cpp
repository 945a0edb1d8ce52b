/*
 * A windowless engine that serves files through EngineFiles and keeps textures in a map keyed by
 * handles counting up from 1, so 0 never names a texture. A loaded texture holds only its file
 * bytes and size until Pixels decodes and premultiplies them. A created one holds premultiplied
 * texels from the start. System_Shutdown, also run by the destructor, frees every texture and the
 * lookup.
 */
#include "engine/pixel/PixelEngine.h"

#include <cstdarg>

PixelEngine::PixelEngine() = default;

PixelEngine::~PixelEngine()
{
    System_Shutdown();
}

bool PixelEngine::System_Initiate()
{
    if (!files.Open()) {
        // Close drops the half-made lookup, so a later System_Initiate builds it anew.
        files.Close();
        errorMessage = "can't open the file lookup";
        return false;
    }
    return true;
}

void PixelEngine::System_Shutdown()
{
    textures.clear();
    files.Close();
}

const char* PixelEngine::System_GetErrorMessage()
{
    return errorMessage.c_str();
}

void PixelEngine::System_Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineFiles::LogV(format, args);
    va_end(args);
}

void* PixelEngine::Resource_Load(const char* name, uint32_t* size)
{
    return files.Load(name, size);
}

void PixelEngine::Resource_Free(void* data)
{
    EngineFiles::Free(data);
}

bool PixelEngine::Resource_AttachPack(const char* pack, const char*)
{
    return files.AttachPack(pack);
}

std::vector<gfxFileEntry> PixelEngine::Resource_FindFiles(const char* pattern, bool* failed)
{
    return files.FindFiles(pattern, failed);
}

HTEXTURE PixelEngine::Texture_Load(const char* name, uint32_t size, bool)
{
    std::vector<uint8_t> bytes;
    if (!files.LoadBytes(name, size, &bytes))
        return 0;
    ImageDecoder::Image image;
    // The decode only proves that the file is a usable PNG and gives its size. The decoded texels
    // are discarded with image when this returns.
    if (!ImageDecoder::Decode(bytes, &image))
        return 0;
    // Handles are never reused, even after Texture_Free.
    HTEXTURE handle = nextHandle++;
    Texture& texture = textures[handle];
    texture.file = std::move(bytes);
    texture.width = image.width;
    texture.height = image.height;
    return handle;
}

void PixelEngine::Texture_Free(HTEXTURE texture)
{
    // Erasing a handle that isn't in the map does nothing.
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

bool PixelEngine::Texture_ReadPixels(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height)
{
    const ImageDecoder::Image* image = rgba ? Pixels(texture) : nullptr;
    if (!image)
        return false;
    *rgba = image->rgba;
    if (width)
        *width = image->width;
    if (height)
        *height = image->height;
    return true;
}

HTEXTURE PixelEngine::Texture_Create(const uint8_t* rgba, int width, int height)
{
    // The same side limit as decoding, so created and loaded textures share kMaxSide.
    if (!rgba || width < 1 || height < 1 || width > static_cast<int>(ImageDecoder::kMaxSide) ||
        height > static_cast<int>(ImageDecoder::kMaxSide))
        return 0;
    HTEXTURE handle = nextHandle++;
    Texture& texture = textures[handle];
    texture.width = width;
    texture.height = height;
    texture.texels.width = width;
    texture.texels.height = height;
    // The caller must supply width * height * 4 straight-alpha bytes. They are copied, so the
    // caller keeps its buffer.
    texture.texels.rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    ImageDecoder::Premultiply(&texture.texels);
    return handle;
}

const ImageDecoder::Image* PixelEngine::Pixels(HTEXTURE texture)
{
    auto it = textures.find(texture);
    if (it == textures.end())
        return nullptr;
    Texture& t = it->second;
    // Empty texels mark a loaded texture that isn't decoded yet. Created textures never reach this
    // branch, since their texels are filled at creation.
    if (t.texels.rgba.empty()) {
        // The file decoded when it was loaded, and its bytes have not changed since.
        if (!ImageDecoder::Decode(t.file, &t.texels))
            return nullptr;
        ImageDecoder::Premultiply(&t.texels);
    }
    return &t.texels;
}
