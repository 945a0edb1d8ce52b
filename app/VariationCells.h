#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fractal/CompositionGenome.h"
#include "raster/CellDrawer.h"

// The window's side of the grid of variations (fractal/VariationGrid.h): the cells of the
// composition shown drawn on the processor by a CellDrawer, from the texels of the
// loaded pictures read back from the engine, each made a texture of the grid as it
// arrives; a chosen cell entered as the composition shown.
class VariationCells {
public:
    VariationCells();
    ~VariationCells();
    VariationCells(const VariationCells&) = delete;
    VariationCells& operator=(const VariationCells&) = delete;

    // Opens the grid over the composition shown, or closes it.
    void Toggle();
    // The composition of the slot variationGrid.chosen becomes the one shown, as N
    // makes one: it enters the history and grows from its first generation; the grid
    // shows its variations next. The middle slot is the composition shown already.
    void Choose();
    // Once a frame: asks for the cells again when the composition shown or the strength
    // changed, and makes textures of the cells that arrived.
    void Update();
    // Closes the grid and lets the drawer go (its textures too, with an engine).
    void Close();

    // Cells are drawn this many window pixels a side, at most this many parts each.
    static int CellSide();
    static constexpr int32_t partsLimit = CellDrawer::defaultPartsLimit;

private:
    void Request();
    void FreeTextures();
    void LoadPictures();

    std::unique_ptr<CellDrawer> drawer;
    // The loaded pictures' texels, which the drawer borrows.
    std::vector<std::vector<uint8_t>> texels;
    CompositionGenome parent;
    int32_t requestedStrength = 0;
    // Each slot's genome, once its cell arrived.
    CompositionGenome genomes[9];
    bool arrived[9] = {};
};

// The one grid of the window.
extern VariationCells variationCells;
