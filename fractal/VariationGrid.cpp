/*
 * Maps a logical-screen point to a cell of a three-by-three grid over baseWidth by baseHeight;
 * points outside fall into the edge cells.
 */
#include "fractal/VariationGrid.h"

#include <algorithm>

#include "state/App.h"

VariationGrid variationGrid;

int32_t VariationGrid::SlotAt(float x, float y)
{
    const int column = std::clamp(static_cast<int>(x * 3 / static_cast<float>(baseWidth)), 0, 2);
    const int row = std::clamp(static_cast<int>(y * 3 / static_cast<float>(baseHeight)), 0, 2);
    return row * 3 + column;
}
