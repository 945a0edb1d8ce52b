#include "tests/kit/DrawPartsWithSprites.h"

#include <algorithm>
#include <cstdint>

#include "state/App.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "registry/KIVO_GRAPHICS.h"
#include "render/PaletteColors.h"
#include "render/PartDrawing.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"

namespace {

// The colour of a part of `area` pixels (under 1) drawn as one whole pixel: its coverage,
// or for additive pictures its colour, scaled by the area. Kept in 8 bits, each channel
// is rounded down or up by a threshold drawn from the part's index, so that the parts
// add up to their area on average, not to the area rounded.
uint32_t CoverageColor(uint32_t color, float area, bool additive, uint32_t index)
{
    const float threshold = static_cast<float>((index * 2654435761u) >> 8) * (1.0f / 16777216.0f);
    const auto scaled = [&](uint32_t channel, int shift) {
        return std::min(255u, static_cast<uint32_t>(static_cast<float>((channel >> shift) & 0xFF) * area + threshold))
               << shift;
    };
    if (additive)
        return (color & 0xFF000000u) | scaled(color, 16) | scaled(color, 8) | scaled(color, 0);
    return scaled(color, 24) | (color & 0x00FFFFFFu);
}

} // namespace

void DrawPartsWithSprites(TIX* watch, float zoom)
{
    PART_BUFFER* next = SelectBuffer(NEXT);
    if (renderCursor >= next->count)
        return;
    const float partScale = static_cast<float>(document.partScale);
    // A part of scale s covers its picture's area times pixelArea * s * s pixels.
    const float pixelArea = partScale * partScale * zoom * zoom;
    // Parts under a pixel need a zoom to find their pixel by.
    const float smallestArea = zoom > 0 ? 1.0f : 0.0f;
    // The palette as the engine takes colours, once per call instead of once per part.
    uint32_t colors[256];
    PaletteColors(document.palette, colors);
    int32_t partsLeft = partsPerWatchReading;
    float pixels = 0;
    while (renderCursor < next->count) {
        const PART& part = ItemAt(next, renderCursor);
        KIVO_GRAPHICS* picture = registry->GetGraphics(part.picture);
        if (picture) {
            gfxSprite* sprite = picture->sprite;
            const float x = part.x + registry->originX;
            const float y = part.y + registry->originY;
            const float area = sprite->width * sprite->height * part.scale * part.scale * pixelArea;
            if (area >= smallestArea || sprite->width <= 0 || sprite->height <= 0) {
                sprite->SetColor(colors[static_cast<uint8_t>(part.color)], -1);
                sprite->RenderTransformed(x, y, part.angle, part.scale * partScale, 0);
                pixels += area;
            } else {
                const bool additive = (sprite->quad.blend & BLEND_ALPHA) == 0;
                sprite->SetColor(CoverageColor(colors[static_cast<uint8_t>(part.color)], area, additive,
                                               static_cast<uint32_t>(renderCursor)),
                                 -1);
                // An upright square of one pixel, centred on the part's position, covers
                // exactly one pixel centre, wherever the picture's hot spot lies.
                const float sx = 1.0f / (zoom * sprite->width);
                const float sy = 1.0f / (zoom * sprite->height);
                sprite->RenderTransformed(x + (sprite->hotX - sprite->width * 0.5f) * sx,
                                          y + (sprite->hotY - sprite->height * 0.5f) * sy, 0, sx, sy);
                pixels += 1.0f;
            }
        }
        ++renderCursor;
        if (!watch || renderCursor >= next->count)
            continue;
        if (--partsLeft > 0 && pixels < pixelsPerWatchReading)
            continue;
        partsLeft = partsPerWatchReading;
        pixels = 0;
        watch->Run(false);
        if (watch->Elapsed(1) > drawBudgetMs)
            break;
    }
}
