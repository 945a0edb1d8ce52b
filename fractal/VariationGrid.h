#pragma once

#include <cstdint>
#include <string>

#include "fractal/Variation.h"
#include "engine/Engine.h"

// The grid of variations that V shows over the picture: the composition shown in the
// middle cell, eight variations of it around, each cell with a line saying what
// changed. The frame code opens and closes it, reads the clicks and the strength from
// the input; the window fills its cells as they are drawn and draws it.
struct VariationGrid {
    static constexpr int32_t slots = 9;
    // The middle slot shows the composition itself.
    static constexpr int32_t middle = 4;

    bool open = false;
    int32_t strength = defaultVariationStrength;
    // The cells must be drawn again (the strength changed).
    bool stale = false;
    // The slot clicked, -1 for none; the window takes it.
    int32_t chosen = -1;
    // Each slot's cell as a texture (0 while it is drawn) and what changed in it.
    HTEXTURE textures[slots] = {};
    std::string labels[slots];
    // Counts the cells that arrived, so that a screen with a new cell is drawn again.
    uint32_t revision = 0;

    // The slot (0..8, row by row) under a point of the logical screen.
    static int32_t SlotAt(float x, float y);
    // The variation index a slot shows (-1: the composition itself), and the slot of one.
    static int32_t IndexOf(int32_t slot) { return slot == middle ? -1 : slot < middle ? slot : slot - 1; }
    static int32_t SlotOf(int32_t index) { return index < 0 ? middle : index < middle ? index : index + 1; }
};

extern VariationGrid variationGrid;
