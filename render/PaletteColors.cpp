/*
 * Turns each of the 256 palette entries into an opaque packed ARGB colour by scaling its 0–255
 * channels to 0–1 for ColorRGBA.
 */
#include "render/PaletteColors.h"

#include "drawing/ColorRGBA.h"

void PaletteColors(const PALETTE_ENTRY palette[256], uint32_t colors[256])
{
    for (int i = 0; i < 256; ++i) {
        const PALETTE_ENTRY& entry = palette[i];
        colors[i] = ColorRGBA(static_cast<float>(entry.r) / 255.0f, static_cast<float>(entry.g) / 255.0f,
                              static_cast<float>(entry.b) / 255.0f, 1.0f)
                        .ToARGB();
    }
}
