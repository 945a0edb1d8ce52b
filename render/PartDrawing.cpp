/*
 * Draws NEXT's stored parts in runs, either through the engine's Gfx_RenderParts or on the
 * processor into a TargetRaster. DrawParts only passes the document's palette and renderCursor to
 * DrawPartRun. DrawPartRun rebuilds the colour table and a picture table from the registry's
 * sprites and the document's twins on every call, then sizes runs by the watch so that it stops
 * near budgetMs. The cursor is taken by reference and advanced after every run, so a later call
 * resumes where this one stopped.
 */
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
#include "render/PaletteColors.h"
#include "render/TargetRaster.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"

// NEXT's parts go to the engine as they are stored.
static_assert(sizeof(PART) == sizeof(gfxPart) && std::is_standard_layout_v<PART> && std::is_standard_layout_v<gfxPart>,
              "a part and the engine's part are the same 24 bytes");
// Equal sizes alone would not catch reordered fields; the reinterpret_cast of the items below
// relies on every field lying at the same offset.
static_assert(offsetof(PART, picture) == offsetof(gfxPart, picture) && offsetof(PART, x) == offsetof(gfxPart, x) &&
                  offsetof(PART, y) == offsetof(gfxPart, y) && offsetof(PART, angle) == offsetof(gfxPart, angle) &&
                  offsetof(PART, scale) == offsetof(gfxPart, scale) &&
                  offsetof(PART, color) == offsetof(gfxPart, color),
              "a part's fields lie where the engine reads them");

void DrawParts(TIX* watch, float zoom, TargetRaster* raster, double budgetMs)
{
    PART_BUFFER* next = SelectBuffer(NEXT);
    if (renderCursor >= next->count)
        return;
    DrawPartRun(watch, zoom, document.palette, renderCursor, next->count, raster, budgetMs);
}

void DrawPartRun(TIX* watch, float zoom, const PALETTE_ENTRY palette[256], int32_t& cursor, int32_t end,
                 TargetRaster* raster, double budgetMs)
{
    PART_BUFFER* next = SelectBuffer(NEXT);
    // Cutting end to the stored count keeps a caller's larger end from reading past the parts.
    end = std::min(end, next->count);
    if (cursor >= end)
        return;
    uint32_t colors[256];
    PaletteColors(palette, colors);
    // Every picture of the registry, as its sprite draws it; kept to draw without allocating.
    static std::vector<gfxPicture> pictures;
    // The vector is emptied on each call so that it matches the registry as it is now; its
    // capacity stays.
    pictures.clear();
    float largestPicture = 0;
    for (int i = 0; i < registry->GraphicsCount(); ++i) {
        const KIVO_GRAPHICS* picture = registry->GetGraphics(i);
        // Only the registry's leading run of non-null pictures is taken, so table indices stay
        // equal to registry indices.
        if (!picture)
            break;
        const gfxSprite* sprite = picture->sprite;
        pictures.push_back({sprite->quad.tex, sprite->quad.v[0].tx, sprite->quad.v[0].ty, sprite->quad.v[2].tx,
                            sprite->quad.v[2].ty, sprite->width, sprite->height, sprite->hotX, sprite->hotY,
                            sprite->quad.blend});
        largestPicture = std::max(largestPicture, sprite->width * sprite->height);
    }
    // With no picture to draw, the parts count as done, so the cursor still reaches the end.
    if (pictures.empty()) {
        cursor = end;
        return;
    }
    // Twins draw their source picture with the other blend.
    const size_t registered = pictures.size();
    for (const SPRITE::PictureTwin& twin : document.twins) {
        // A twin whose source is not a registered picture is skipped, so a twin never copies
        // another twin.
        if (twin.source < 0 || static_cast<size_t>(twin.source) >= registered || twin.index < 0)
            continue;
        gfxPicture turned = pictures[static_cast<size_t>(twin.source)];
        // Flipping the alpha bit turns an additive picture into an alpha-blended one and the
        // reverse.
        turned.blend ^= BLEND_ALPHA;
        // Growing the table fills every new slot with this twin. For example, with 5 registered
        // pictures and a twin at index 8, slots 5–8 all get it until other twins overwrite them.
        if (pictures.size() <= static_cast<size_t>(twin.index))
            pictures.resize(static_cast<size_t>(twin.index) + 1, turned);
        pictures[static_cast<size_t>(twin.index)] = turned;
    }
    gfxPartStyle style{pictures.data(),   static_cast<int32_t>(pictures.size()),  colors, registry->originX,
                       registry->originY, static_cast<float>(document.partScale), cursor, next->pictures};
    const auto* parts = reinterpret_cast<const gfxPart*>(next->items);
    // The raster reads its pictures before the first run draws with them.
    if (raster)
        raster->UsePictures(*engine, pictures.data(), style.pictureCount, next->pictures);
    // Parts from cursor on, through the engine or on the processor.
    auto drawRun = [&](int32_t count) {
        if (raster) {
            raster->Draw(next->items + cursor, count, palette, style.originX, style.originY, style.partScale, zoom);
            return;
        }
        // Each run goes to the engine with its own first part number, because the cursor moves
        // between runs.
        style.firstNumber = cursor;
        engine->Gfx_RenderParts(parts + cursor, count, &style);
    };
    if (!watch) {
        drawRun(end - cursor);
        cursor = end;
        return;
    }
    // The first run: the largest part NEXT holds stands for every part.
    const float largestScale = std::max(std::fabs(next->minScale), std::fabs(next->maxScale)) * style.partScale * zoom;
    const float largestPart = std::max(1.0f, largestPicture * largestScale * largestScale);
    // Example: a largest picture of 64×64 (4096) at scale 2 covers 16384 pixels, so the first run
    // is 65536/16384 = 4 parts. Tiny parts would give more than 256, so the run is clamped to 256.
    int32_t run = static_cast<int32_t>(
        std::clamp(std::ceil(pixelsPerWatchReading / largestPart), 1.0f, static_cast<float>(partsPerWatchReading)));
    watch->Run(false);
    const double startMs = watch->Elapsed(1);
    int32_t drawn = 0;
    while (cursor < end) {
        const int32_t count = std::min(run, end - cursor);
        drawRun(count);
        cursor += count;
        drawn += count;
        if (cursor >= end)
            break;
        watch->Run(false);
        const double elapsedMs = watch->Elapsed(1);
        // elapsedMs is the watch's whole reading, so time the caller spent before this call counts
        // toward the budget too.
        if (elapsedMs > budgetMs)
            break;
        // drawn is at least one run's count here, so the division is defined.
        const double msPerPart = (elapsedMs - startMs) / drawn;
        // Not even one more part fits, as far as the parts so far tell.
        if (elapsedMs + msPerPart > budgetMs)
            break;
        const double runMs = std::min(raster ? processorChunkMs : partChunkMs, budgetMs - elapsedMs);
        const double grown = std::min(4.0 * run, static_cast<double>(next->count));
        // A time per part of zero, when the watch is too coarse, lets the run grow fourfold.
        // Example: run 256 at 0.01 ms per part with 2 ms to fill gives min(1024, 200) = 200.
        run = static_cast<int32_t>(std::max(1.0, msPerPart > 0 ? std::min(grown, runMs / msPerPart) : grown));
    }
}
