/*
 * Turns the frame's input into calls on the lineage explorer. A pick builds the pointer position
 * in render-target pixels and a view from the document and registry, then passes both to Click
 * with the sizes and hot spots of the registry's pictures. Escape ends the showing. Both commands
 * share one key-delay clock through nextKeyTime. Update runs every frame, whether or not a key
 * fired, on a stopwatch started at the top of the frame's work.
 */
#include "app/LineageControl.h"

#include <vector>

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/LineageExplorer.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "registry/KIVO_GRAPHICS.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"

namespace {

// The registry's pictures as parts are drawn with them.
std::vector<PartPicker::Picture> DrawnPictures()
{
    std::vector<PartPicker::Picture> pictures;
    // With no registry the list is empty; the loop also stops at the first picture the registry
    // does not return.
    for (int i = 0; registry && i < registry->GraphicsCount(); ++i) {
        const KIVO_GRAPHICS* picture = registry->GetGraphics(i);
        if (!picture)
            break;
        const gfxSprite* sprite = picture->sprite;
        pictures.push_back({sprite->width, sprite->height, sprite->hotX, sprite->hotY});
    }
    return pictures;
}

// Fires only while the key is held and frameTime has passed nextKeyTime. Firing moves nextKeyTime
// one keyDelay on, so a held key repeats at that pace: with frameTime 10.0 and a keyDelay of 0.25,
// the next command can come only after 10.25.
bool Command(bool held)
{
    if (!held || !(nextKeyTime < frameTime))
        return false;
    nextKeyTime = frameTime + keyDelay;
    return true;
}

} // namespace

void RunLineageControl()
{
    TIX watch;
    watch.Reset();
    watch.Run(true);
    if (Command(frameInput.Held(KEY_MBUTTON) || frameInput.Held(KEY_L))) {
        // The pointer in pixels of the render target, as the renderer reads it.
        const float x = static_cast<float>(static_cast<int32_t>(frameInput.mouseX / windowScale)) + 0.5f;
        // Each coordinate is divided by windowScale, truncated to a whole pixel and moved to that
        // pixel's centre: mouseX 301 at scale 2 gives 150.5.
        const float y = static_cast<float>(static_cast<int32_t>(frameInput.mouseY / windowScale)) + 0.5f;
        PartPicker::View view;
        view.zoom = static_cast<float>(document.zoom);
        // Without a registry the origin falls back to 0, 0.
        view.originX = registry ? registry->originX : 0;
        view.originY = registry ? registry->originY : 0;
        view.partScale = static_cast<float>(document.partScale);
        lineageExplorer.Click(x, y, DrawnPictures(), view);
    } else if ((lineageExplorer.Showing() || lineageExplorer.Searching()) && Command(frameInput.Held(KEY_ESCAPE))) {
        lineageExplorer.End();
    }
    lineageExplorer.Update(&watch, lineageSearchBudgetMs);
}
