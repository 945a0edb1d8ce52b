#include "render/PartDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "state/App.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "registry/KIVO_GRAPHICS.h"
#include "drawing/ColorRGBA.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"

// NEXT's parts go to the engine as they are stored.
static_assert(sizeof(PART) == sizeof(gfxPart) && std::is_standard_layout_v<PART> && std::is_standard_layout_v<gfxPart>,
              "a part and the engine's part are the same 24 bytes");
static_assert(offsetof(PART, picture) == offsetof(gfxPart, picture) && offsetof(PART, x) == offsetof(gfxPart, x) &&
                  offsetof(PART, y) == offsetof(gfxPart, y) && offsetof(PART, angle) == offsetof(gfxPart, angle) &&
                  offsetof(PART, scale) == offsetof(gfxPart, scale) &&
                  offsetof(PART, color) == offsetof(gfxPart, color),
              "a part's fields lie where the engine reads them");

namespace {

// The palette as the engine takes colours.
void PaletteColors(uint32_t colors[256])
{
    for (int i = 0; i < 256; ++i) {
        const PALETTE_ENTRY& entry = document.palette[i];
        colors[i] = ColorRGBA(static_cast<float>(entry.r) / 255.0f, static_cast<float>(entry.g) / 255.0f,
                              static_cast<float>(entry.b) / 255.0f, 1.0f)
                        .ToARGB();
    }
}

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

void DrawParts(TIX* watch, float zoom)
{
    PART_BUFFER* next = SelectBuffer(NEXT);
    if (renderCursor >= next->count)
        return;
    uint32_t colors[256];
    PaletteColors(colors);
    // Every picture of the registry, as its sprite draws it; kept to draw without allocating.
    static std::vector<gfxPicture> pictures;
    pictures.clear();
    float largestPicture = 0;
    for (int i = 0; i < registry->GraphicsCount(); ++i) {
        const KIVO_GRAPHICS* picture = registry->GetGraphics(i);
        if (!picture)
            break;
        const gfxSprite* sprite = picture->sprite;
        pictures.push_back({sprite->quad.tex, sprite->quad.v[0].tx, sprite->quad.v[0].ty, sprite->quad.v[2].tx,
                            sprite->quad.v[2].ty, sprite->width, sprite->height, sprite->hotX, sprite->hotY,
                            sprite->quad.blend});
        largestPicture = std::max(largestPicture, sprite->width * sprite->height);
    }
    if (pictures.empty()) {
        renderCursor = next->count;
        return;
    }
    gfxPartStyle style{pictures.data(),   static_cast<int32_t>(pictures.size()),  colors,       registry->originX,
                       registry->originY, static_cast<float>(document.partScale), renderCursor, next->pictures};
    const auto* parts = reinterpret_cast<const gfxPart*>(next->items);
    if (!watch) {
        engine->Gfx_RenderParts(parts + renderCursor, next->count - renderCursor, &style);
        renderCursor = next->count;
        return;
    }
    // The first run: the largest part NEXT holds stands for every part.
    const float largestScale = std::max(std::fabs(next->minScale), std::fabs(next->maxScale)) * style.partScale * zoom;
    const float largestPart = std::max(1.0f, largestPicture * largestScale * largestScale);
    int32_t run = static_cast<int32_t>(
        std::clamp(std::ceil(pixelsPerWatchReading / largestPart), 1.0f, static_cast<float>(partsPerWatchReading)));
    watch->Run(false);
    const double startMs = watch->Elapsed(1);
    int32_t drawn = 0;
    while (renderCursor < next->count) {
        const int32_t count = std::min(run, next->count - renderCursor);
        style.firstNumber = renderCursor;
        engine->Gfx_RenderParts(parts + renderCursor, count, &style);
        renderCursor += count;
        drawn += count;
        if (renderCursor >= next->count)
            break;
        watch->Run(false);
        const double elapsedMs = watch->Elapsed(1);
        if (elapsedMs > drawBudgetMs)
            break;
        const double msPerPart = (elapsedMs - startMs) / drawn;
        // Not even one more part fits, as far as the parts so far tell.
        if (elapsedMs + msPerPart > drawBudgetMs)
            break;
        const double runMs = std::min(partChunkMs, drawBudgetMs - elapsedMs);
        const double grown = std::min(4.0 * run, static_cast<double>(next->count));
        run = static_cast<int32_t>(std::max(1.0, msPerPart > 0 ? std::min(grown, runMs / msPerPart) : grown));
    }
}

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
    PaletteColors(colors);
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
