#include "platform/ImageDecoder.h"

#include <stb/stb_image.h>

bool ImageDecoder::Decode(const std::vector<uint8_t>& bytes, Image* image)
{
    if (bytes.empty() || bytes.size() > 0x7fffffff)
        return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels)
        return false;
    if (w <= 0 || h <= 0) {
        stbi_image_free(pixels);
        return false;
    }
    image->width = w;
    image->height = h;
    image->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}
