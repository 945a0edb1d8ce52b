#include "render/LineageDrawing.h"

#include <algorithm>

#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "render/PartDrawing.h"
#include "support/TIX.h"

namespace {

// The next lit part to draw, once renderCursor has passed every dimmed one.
int32_t litCursor = 0;

bool OverBudget(TIX* watch, double budgetMs)
{
    if (!watch)
        return false;
    watch->Run(false);
    return watch->Elapsed(1) > budgetMs;
}

int32_t Dimmed(int32_t channel)
{
    return static_cast<int32_t>(static_cast<float>(channel) * dimmedShare);
}

} // namespace

uint32_t DimmedColor(uint32_t color)
{
    uint32_t dimmed = color & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        dimmed |= static_cast<uint32_t>(Dimmed(static_cast<int32_t>((color >> shift) & 0xFF))) << shift;
    return dimmed;
}

void DrawLineageParts(TIX* watch, float zoom, PartRange lit, TargetRaster* raster, double budgetMs)
{
    PART_BUFFER* next = SelectBuffer(NEXT);
    if (renderCursor <= 0)
        litCursor = lit.first;
    litCursor = std::clamp(litCursor, lit.first, std::max(lit.first, lit.end));
    PALETTE_ENTRY dimmed[256];
    for (int i = 0; i < 256; ++i) {
        const PALETTE_ENTRY& entry = document.palette[i];
        dimmed[i] = {Dimmed(entry.r), Dimmed(entry.g), Dimmed(entry.b)};
    }
    if (renderCursor < lit.first)
        DrawPartRun(watch, zoom, dimmed, renderCursor, lit.first, raster, budgetMs);
    if (renderCursor >= lit.first && renderCursor < lit.end)
        renderCursor = std::min(lit.end, next->count);
    if (renderCursor < next->count && !(renderCursor < lit.first) && !OverBudget(watch, budgetMs))
        DrawPartRun(watch, zoom, dimmed, renderCursor, next->count, raster, budgetMs);
    // The lit parts go over the rest once all of NEXT is there.
    if (renderCursor >= next->count && next->count == next->capacity && litCursor < lit.end &&
        !OverBudget(watch, budgetMs))
        DrawPartRun(watch, zoom, document.palette, litCursor, lit.end, raster, budgetMs);
}
