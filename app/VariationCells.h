#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/FrameInput.h"
#include "fractal/CompositionGenome.h"
#include "fractal/Variation.h"
#include "raster/CellDrawer.h"
#include "render/ImageGrid.h"

// The grid of variations that V shows over the picture: the composition shown in the
// middle cell, eight variations of it around, each cell with a line saying what
// changed, on an ImageGrid. The cells are drawn on the processor by a CellDrawer, from
// the texels of the loaded pictures read back from the engine, and handed to the grid
// as they finish; a chosen cell is entered as the composition shown, and the grid
// shows the variations around it next.
class VariationCells {
public:
    // The middle cell shows the composition itself.
    static constexpr int middle = ImageGrid::cellCount / 2;
    // The label of the middle cell.
    static constexpr const char* middleLabel = "this picture";

    VariationCells();
    ~VariationCells();
    VariationCells(const VariationCells&) = delete;
    VariationCells& operator=(const VariationCells&) = delete;

    // Opens the grid over the composition shown (a notice says so when there is none to
    // vary); `heldAtOpen` are the keys held as it opens, which act on it only once
    // released and pressed again.
    void Open(const std::bitset<256>& heldAtOpen);
    // Closes the grid and lets the drawer go (the grid's textures too, with an engine).
    void Close();
    bool Shows() const { return drawer != nullptr; }

    // Frame thread, while the grid shows: the keys and buttons pressed in this frame
    // (held now and not in the frame before). V or Escape closes; a left click on a
    // variation chooses it (taken by the next Update); Ctrl with the wheel over the
    // window makes the variations bolder or smaller. True when the grid closed.
    bool Handle(const FrameInput& input);
    // Once a frame: takes the variation chosen, as N makes one (it enters the history and
    // grows from its first generation); asks for the cells again when the composition
    // shown or the strength changed; hands the cells drawn since to the grid.
    void Update();

    ImageGrid& Grid() { return grid; }
    int32_t Strength() const { return strength; }
    // The variation index a cell shows (-1: the composition itself), and the cell of one.
    static int32_t IndexOf(int cell) { return cell == middle ? -1 : cell < middle ? cell : cell - 1; }
    static int CellOf(int32_t index) { return index < 0 ? middle : index < middle ? index : index + 1; }

    // Closes the grid and puts the strength back.
    void Reset();

    static constexpr int32_t partsLimit = CellDrawer::defaultPartsLimit;

private:
    void Request();
    void Choose(int cell);
    void LoadPictures();

    ImageGrid grid{ImageGrid::Cover::thirds};
    std::unique_ptr<CellDrawer> drawer;
    // The loaded pictures' texels, which the drawer borrows.
    std::vector<std::vector<uint8_t>> texels;
    int32_t strength = defaultVariationStrength;
    // What the cells under way vary, at what strength, for which set of the grid.
    CompositionGenome parent;
    int32_t requestedStrength = 0;
    uint64_t ticket = 0;
    // Each cell's genome, once it is drawn.
    CompositionGenome genomes[ImageGrid::cellCount];
    // The cell clicked, until Update takes it.
    std::optional<int> chosen;
    std::bitset<256> lastHeld;
};

// The one grid of variations of the window.
extern VariationCells variationCells;
