#include "render/LineageDrawing.h"

#include <algorithm>

#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "render/PartDrawing.h"
#include "support/TIX.h"

namespace {

// The lit parts shown at once, before the rest is drawn again: as far as the first
// frame of a drawing gets.
int32_t firstLitCursor = 0;
// The next lit part to draw over the rest, once renderCursor has passed every dimmed one.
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

int32_t DrawLineageParts(TIX* watch, float zoom, PartRange lit, TargetRaster* raster, double budgetMs)
{
    PART_BUFFER* next = SelectBuffer(NEXT);
    const bool fromTheStart = renderCursor <= 0;
    if (fromTheStart)
        firstLitCursor = litCursor = lit.first;
    litCursor = std::clamp(litCursor, lit.first, std::max(lit.first, lit.end));
    PALETTE_ENTRY dimmed[256];
    for (int i = 0; i < 256; ++i) {
        const PALETTE_ENTRY& entry = document.palette[i];
        dimmed[i] = {Dimmed(entry.r), Dimmed(entry.g), Dimmed(entry.b)};
    }
    int32_t drawn = 0;
    // One run of parts, while the budget lasts; the first run of a call is drawn whatever
    // the budget says, as DrawParts draws at least one part, so every frame gets on.
    auto draw = [&](const PALETTE_ENTRY* palette, int32_t& cursor, int32_t end, bool whateverTheBudget) {
        end = std::min(end, next->count);
        if (cursor >= end || (!whateverTheBudget && drawn > 0 && OverBudget(watch, budgetMs)))
            return;
        const int32_t before = cursor;
        DrawPartRun(watch, zoom, palette, cursor, end, raster, budgetMs);
        drawn += cursor - before;
    };
    // A large generation takes many frames to draw: the lit parts show in the first,
    // and are drawn again over the rest at the end. Only the first frame draws them,
    // so that renderCursor leaves 0 (which clears the target) in that frame.
    if (fromTheStart && watch) {
        draw(document.palette, firstLitCursor, lit.end, true);
        firstLitCursor = lit.end;
    }
    // The dimmed parts before the lit ones: in the first frame whatever the budget says.
    draw(dimmed, renderCursor, lit.first, fromTheStart);
    if (renderCursor >= lit.first && renderCursor < lit.end)
        renderCursor = std::min(lit.end, next->count);
    if (renderCursor >= lit.first)
        draw(dimmed, renderCursor, next->count, false);
    // The lit parts go over the rest once all of NEXT is there.
    if (renderCursor >= next->count && next->count == next->capacity)
        draw(document.palette, litCursor, lit.end, false);
    return drawn;
}
