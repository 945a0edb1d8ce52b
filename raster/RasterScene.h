#pragma once

#include <cstdint>

#include "fractal/PALETTE_ENTRY.h"
#include "fractal/PART.h"

// What PartRasterizer draws, all borrowed for the drawing: `count` parts in order, each
// its picture at (x + originX, y + originY), scaled by its scale times partScale and
// tinted by palette[color] (256 entries).
struct RasterScene {
    const PART* parts = nullptr;
    int32_t count = 0;
    const PALETTE_ENTRY* palette = nullptr;
    float originX = 0;
    float originY = 0;
    float partScale = 1;
};
