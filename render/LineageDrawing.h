#pragma once

#include <cstdint>

#include "fractal/PartRange.h"
#include "render/PartDrawing.h"

class TargetRaster;
class TIX;

// How bright the parts outside the lit subtree show: their colour's red, green and blue
// are scaled by it, their alpha stays (the engine draws parts opaque in their colour),
// so an alpha-blended picture lays a dark copy of itself over what is under it and an
// additive one adds a fifth of its light.
constexpr float dimmedShare = 0.2f;

// The palette colour `color` (ARGB) dimmed.
uint32_t DimmedColor(uint32_t color);

// Draws NEXT as DrawParts does, within the same budget, with the parts of `lit` over
// the others: every part outside `lit` in order with its colour dimmed, advancing
// renderCursor from 0 to NEXT's count, then, once NEXT is complete, the parts of `lit`
// in their own colours, advancing a cursor of its own. With a watch, the first frame
// of a drawing (renderCursor 0) shows the lit parts first as far as its budget goes,
// so that they show at once however long the rest takes. With a raster the parts are
// drawn on the processor into it, and `budgetMs` is the frame's budget, as DrawParts
// takes them. Every call with parts left to draw draws at least one. Returns the parts
// drawn, lit and dimmed: the lit ones drawn over the rest leave renderCursor as it was.
int32_t DrawLineageParts(TIX* watch, float zoom, PartRange lit, TargetRaster* raster = nullptr,
                         double budgetMs = drawBudgetMs);
