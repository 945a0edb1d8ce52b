#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/EngineFiles.h"
#include "engine/files/ImageDecoder.h"
#include "engine/NullEngine.h"

// An engine for drawing on the processor: files and packs as the real engine finds them
// (the working folder, then the data folder), and pictures decoded into memory instead
// of GL textures, with no window and no GL context. A texture is the picture's RGBA
// texels premultiplied by alpha exactly as the real engine uploads them, readable through
// Pixels. Loading checks that the file decodes whole but keeps only its bytes; the
// texels are decoded again when first asked for, so that they take no memory while the
// composition grows. Everything else does nothing, as on NullEngine. Messages go to
// standard error.
class PixelEngine : public NullEngine {
public:
    PixelEngine();
    ~PixelEngine() override;

    // Opens the file lookup; false when it cannot be had.
    bool System_Initiate() override;
    // Closes the file lookup and frees every texture.
    void System_Shutdown() override;
    const char* System_GetErrorMessage() override;
    void System_Log(const char* format, ...) override;

    void* Resource_Load(const char* name, uint32_t* size) override;
    void Resource_Free(void* data) override;
    bool Resource_AttachPack(const char* pack, const char* password) override;
    std::vector<gfxFileEntry> Resource_FindFiles(const char* pattern, bool* failed = nullptr) override;

    // A PNG of at most ImageDecoder::kMaxSide on a side, by file name or, with a size,
    // from the bytes at name; 0 when it cannot be read. Mipmaps are the drawer's affair.
    HTEXTURE Texture_Load(const char* name, uint32_t size, bool mipmap) override;
    void Texture_Free(HTEXTURE texture) override;
    int Texture_GetWidth(HTEXTURE texture, bool imageSize) override;
    int Texture_GetHeight(HTEXTURE texture, bool imageSize) override;
    // A copy of Pixels' texels.
    bool Texture_ReadPixels(HTEXTURE texture, std::vector<uint8_t>* rgba, int* width, int* height) override;
    // Held as Pixels gives them, premultiplied.
    HTEXTURE Texture_Create(const uint8_t* rgba, int width, int height) override;

    // The texture's premultiplied texels, or null for a handle this engine did not give.
    // Valid until the texture is freed or the engine shut down.
    const ImageDecoder::Image* Pixels(HTEXTURE texture);

private:
    struct Texture {
        std::vector<uint8_t> file;
        int width = 0;
        int height = 0;
        // Empty until Pixels asks for them.
        ImageDecoder::Image texels;
    };

    EngineFiles files;
    std::map<HTEXTURE, Texture> textures;
    HTEXTURE nextHandle = 1;
    std::string errorMessage;
};
