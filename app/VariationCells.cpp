#include "app/VariationCells.h"

#include <algorithm>
#include <string>
#include <utility>

#include "state/App.h"
#include "app/ResourceLoading.h"
#include "app/WindowCommands.h"
#include "fractal/CompositionCode.h"
#include "fractal/SPRITE.h"
#include "fractal/VariationGrid.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "drawing/gfxSprite.h"
#include "support/PngFile.h"

VariationCells variationCells;

VariationCells::VariationCells() = default;

VariationCells::~VariationCells()
{
    drawer.reset();
}

int VariationCells::CellSide()
{
    // A third of the screen, less the room of the label under the picture.
    const double third = std::min(baseWidth, baseHeight) / 3.0;
    return std::max(16, static_cast<int>((third - 24) * windowScale));
}

void VariationCells::LoadPictures()
{
    drawer = std::make_unique<CellDrawer>();
    const int pictures = registry ? registry->GraphicsCount() : 0;
    texels.assign(static_cast<size_t>(pictures), {});
    std::vector<std::pair<int, int>> sizes(static_cast<size_t>(pictures), {0, 0});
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
        const bool additive = (sprite->quad.blend & BLEND_ALPHA) == 0;
        drawer->SetPicture(index, pixels.data(), width, height, sprite->hotX, sprite->hotY,
                           turned ? !additive : additive);
    };
    for (int i = 0; i < pictures; ++i)
        set(i, i, false);
    for (const SPRITE::PictureTwin& twin : document.twins)
        set(twin.index, twin.source, true);
}

void VariationCells::FreeTextures()
{
    for (HTEXTURE& texture : variationGrid.textures) {
        if (texture && engine)
            engine->Texture_Free(texture);
        texture = 0;
    }
    for (std::string& label : variationGrid.labels)
        label.clear();
    std::fill(std::begin(arrived), std::end(arrived), false);
    variationGrid.revision += 1;
}

void VariationCells::Request()
{
    FreeTextures();
    // Twins may have come with the composition: the pictures are set again.
    LoadPictures();
    parent = document.Genome();
    requestedStrength = variationGrid.strength;
    variationGrid.stale = false;
    std::vector<int32_t> indices;
    for (int32_t slot = 0; slot < VariationGrid::slots; ++slot)
        indices.push_back(VariationGrid::IndexOf(slot));
    drawer->Request(parent, requestedStrength, indices, registry ? registry->GraphicsCount() : 0, CellSide(),
                    partsLimit);
}

void VariationCells::Toggle()
{
    if (variationGrid.open) {
        Close();
        return;
    }
    if (document.transformCount < 2) {
        ShowNotice("There is no composition to vary");
        return;
    }
    variationGrid.open = true;
    Request();
}

void VariationCells::Close()
{
    variationGrid.open = false;
    variationGrid.chosen = -1;
    FreeTextures();
    drawer.reset();
    texels.clear();
}

void VariationCells::Choose()
{
    const int32_t slot = variationGrid.chosen;
    variationGrid.chosen = -1;
    if (!variationGrid.open || slot < 0 || slot >= VariationGrid::slots || slot == VariationGrid::middle)
        return;
    if (!arrived[slot]) {
        ShowNotice("That variation is still being drawn");
        return;
    }
    std::string error;
    std::optional<CompositionCode> shown = CompositionCode::Capture(loadedPictures, error);
    if (!shown) {
        ShowNotice(error);
        return;
    }
    CompositionCode child = shown->WithGenome(genomes[slot], loadedPictures);
    // It grows as a new composition does, from its first generation.
    child.generation = 1;
    const std::string label = variationGrid.labels[slot];
    EnterPicture(child);
    ShowNotice(label);
}

void VariationCells::Update()
{
    if (!variationGrid.open || !drawer)
        return;
    if (variationGrid.stale || !(document.Genome() == parent) || requestedStrength != variationGrid.strength)
        Request();
    CellDrawer::Cell cell;
    while (drawer->Poll(cell)) {
        const int32_t slot = VariationGrid::SlotOf(cell.index);
        PngFile png;
        png.width = static_cast<uint32_t>(cell.width);
        png.height = static_cast<uint32_t>(cell.height);
        png.pixels = std::move(cell.rgba);
        std::string error;
        const std::vector<uint8_t> bytes = png.Encode(error);
        HTEXTURE texture = bytes.empty() ? 0
                                         : engine->Texture_Load(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<uint32_t>(bytes.size()), false);
        if (variationGrid.textures[slot] && engine)
            engine->Texture_Free(variationGrid.textures[slot]);
        variationGrid.textures[slot] = texture;
        variationGrid.labels[slot] = cell.label;
        genomes[slot] = cell.genome;
        arrived[slot] = true;
        variationGrid.revision += 1;
    }
}
