/*
 * Shows variations of the document's composition in a grid. Request reads each registered
 * picture's texels back from the engine and hands them to a CellDrawer with the composition's
 * genome, the strength and each cell's variation index. Update then polls the finished cells into
 * the ImageGrid under that request's ticket. Handle only records a click; the next Update passes
 * it to Choose, which enters that cell's genome as the picture shown. Close drops the drawer, so
 * Shows() turns false and Update does nothing until Open.
 */
#include "app/VariationCells.h"

#include <algorithm>
#include <string>
#include <utility>

#include "state/App.h"
#include "app/ResourceLoading.h"
#include "app/WindowCommands.h"
#include "fractal/CompositionCode.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "render/RenderFrame.h"
#include "drawing/gfxSprite.h"

VariationCells variationCells;

VariationCells::VariationCells() = default;

VariationCells::~VariationCells()
{
    // The drawer borrows the texels, which are declared after it and so destroyed before it;
    // resetting it here makes it go first.
    drawer.reset();
}

void VariationCells::LoadPictures()
{
    drawer = std::make_unique<CellDrawer>();
    const int pictures = registry ? registry->GraphicsCount() : 0;
    texels.assign(static_cast<size_t>(pictures), {});
    std::vector<std::pair<int, int>> sizes(static_cast<size_t>(pictures), {0, 0});
    // Pixels and sizes are kept per source picture, so a twin reuses its source's read-back
    // instead of reading the texture again. A twin is drawn with the blend opposite to its
    // source's.
    auto set = [this, &sizes](int32_t index, int32_t source, bool turned) {
        const KIVO_GRAPHICS* picture = registry->GetGraphics(source);
        const gfxSprite* sprite = picture ? picture->sprite : nullptr;
        if (!sprite || source < 0 || static_cast<size_t>(source) >= texels.size())
            return;
        std::vector<uint8_t>& pixels = texels[static_cast<size_t>(source)];
        auto& [width, height] = sizes[static_cast<size_t>(source)];
        if (pixels.empty() && !engine->Texture_ReadPixels(sprite->GetTexture(), &pixels, &width, &height))
            return;
        if (width <= 0 || height <= 0)
            return;
        // A sprite whose blend lacks BLEND_ALPHA is drawn additively.
        const bool additive = (sprite->quad.blend & BLEND_ALPHA) == 0;
        drawer->SetPicture(index, pixels.data(), width, height, sprite->hotX, sprite->hotY,
                           turned ? !additive : additive);
    };
    for (int i = 0; i < pictures; ++i)
        set(i, i, false);
    for (const SPRITE::PictureTwin& twin : document.twins)
        set(twin.index, twin.source, true);
}

void VariationCells::Request()
{
    // Twins may have come with the composition: the pictures are set again.
    LoadPictures();
    parent = document.Genome();
    requestedStrength = strength;
    chosen.reset();
    std::fill(std::begin(genomes), std::end(genomes), CompositionGenome{});
    ticket = grid.Begin(ImageGrid::cellCount, middle);
    // The middle cell says what it is before its picture comes.
    grid.SetLabel(middle, middleLabel);
    // The cells are drawn at the size the grid shows them, square in their room.
    LayOutOverWindow(grid);
    const ImageGrid::Rect room = grid.ImageRect(middle);
    // The cells are drawn square at the shorter side of the middle cell's room, at least 16
    // pixels: a 300 x 200 room gives 200.
    const int side = std::max(16, static_cast<int>(std::min(room.width, room.height)));
    std::vector<int32_t> indices;
    // With nine cells the middle is 4: cells 0 to 3 show variations 0 to 3, cell 4 shows -1 (the
    // composition) and cells 5 to 8 show variations 4 to 7.
    for (int cell = 0; cell < ImageGrid::cellCount; ++cell)
        indices.push_back(IndexOf(cell));
    drawer->Request(parent, requestedStrength, indices, registry ? registry->GraphicsCount() : 0, side, partsLimit);
}

void VariationCells::Open(const std::bitset<256>& heldAtOpen)
{
    // With fewer than two transforms there is no composition to vary.
    if (document.transformCount < 2) {
        ShowNotice("There is no composition to vary");
        return;
    }
    // Keys held at opening count as held in the last frame, so Handle sees them only once pressed
    // again.
    lastHeld = heldAtOpen;
    Request();
    shownGrid = &grid;
}

void VariationCells::Close()
{
    if (shownGrid == &grid)
        shownGrid = nullptr;
    if (engine)
        grid.FreeTextures(*engine);
    grid.Begin(0);
    chosen.reset();
    drawer.reset();
    texels.clear();
}

void VariationCells::Reset()
{
    Close();
    strength = defaultVariationStrength;
}

bool VariationCells::Handle(const FrameInput& input)
{
    // A key counts as pressed only in the first frame it is held.
    const std::bitset<256> pressed = input.held & ~lastHeld;
    lastHeld = input.held;
    auto hit = [&](int key) { return pressed[static_cast<size_t>(key)]; };
    if ((hit(KEY_V) && !input.Held(KEY_CTRL)) || hit(KEY_ESCAPE)) {
        Close();
        return true;
    }
    // In a frame with both, Ctrl with the wheel takes precedence over a click.
    if (input.mouseOver && input.Held(KEY_CTRL) && input.wheel != 0)
        strength = std::clamp(strength + (input.wheel > 0 ? 1 : -1), leastVariationStrength, greatestVariationStrength);
    else if (hit(KEY_LBUTTON))
        chosen = grid.CellAt(input.mouseX, input.mouseY);
    return false;
}

void VariationCells::Choose(int cell)
{
    // A negative cell (a click outside every cell) and the middle cell choose nothing.
    if (cell < 0 || cell == middle)
        return;
    if (grid.State(cell) != ImageGrid::CellState::Shown) {
        ShowNotice("That variation is still being drawn");
        return;
    }
    std::string error;
    std::optional<CompositionCode> shown = CompositionCode::Capture(loadedPictures, error);
    if (!shown) {
        ShowNotice(error);
        return;
    }
    CompositionCode child = shown->WithGenome(genomes[cell], loadedPictures);
    // It grows as a new composition does, from its first generation.
    child.generation = 1;
    const std::string label = grid.Label(cell);
    EnterPicture(child);
    ShowNotice(label);
}

void VariationCells::Update()
{
    if (!drawer)
        return;
    // The choice is handled first, so the genome entered differs from parent below and the cells
    // around it are requested in this same Update.
    if (chosen) {
        const int cell = *chosen;
        chosen.reset();
        Choose(cell);
    }
    if (!(document.Genome() == parent) || requestedStrength != strength)
        Request();
    CellDrawer::Cell cell;
    while (drawer->Poll(cell)) {
        const int at = CellOf(cell.index);
        genomes[at] = cell.genome;
        GridImage image;
        image.width = cell.width;
        image.height = cell.height;
        image.rgba = std::move(cell.rgba);
        // The middle cell keeps its fixed label, whatever label the drawer gave it.
        grid.Deliver(ticket, at, std::move(image), at == middle ? std::string(middleLabel) : cell.label);
    }
}
