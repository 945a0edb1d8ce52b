#include "render/RenderFrame.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/LineageExplorer.h"
#include "fractal/PartBuffers.h"
#include "fractal/PartFill.h"
#include "fractal/SPRITE.h"
#include "fractal/ToneMode.h"
#include "fractal/ViewControl.h"
#include "fractal/WorkRates.h"
#include "render/LineageDrawing.h"
#include "render/ImageGrid.h"
#include "render/Overlays.h"
#include "render/PartDrawing.h"
#include "render/ShownScreen.h"
#include "render/TargetRaster.h"
#include "render/TonePass.h"
#include "drawing/gfxFont.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"

float dragAnchorX = 0.0f;
float dragAnchorY = 0.0f;
TargetRaster* targetRaster = nullptr;
ImageGrid* shownGrid = nullptr;

// The cost predictor counts a generation's frames by the drawing each does.
static_assert(WorkRates::frameWorkSeconds * 1000 == drawBudgetMs, "a frame's drawing, as the predictor counts it");

namespace {

// What the screen showed when it was last drawn; unset until it is.
std::optional<ShownScreen> lastShown;
// Nothing has been drawn into the target since it was last cleared.
bool targetBlank = false;
// The last frame drew its parts into the raster, which then holds the target's pixels.
bool rasterFollows = false;

// Input that acts over frames to come: a key or button held (commands repeat, a drag
// moves), the wheel, files dropped.
bool InputUnderWay()
{
    return frameInput.held.any() || frameInput.wheel != 0 || !frameInput.dropped.empty();
}

} // namespace

void ChoosePartDrawing(const char* forced)
{
    delete targetRaster;
    targetRaster = nullptr;
    if (!engine || !renderTarget || !TargetRaster::Chosen(engine->Gfx_GetRenderer(), forced))
        return;
    targetRaster = new TargetRaster(static_cast<int>(baseWidth), static_cast<int>(baseHeight));
    // The target is cleared when made, and so is the raster.
    rasterFollows = true;
}

void LayOutOverWindow(ImageGrid& grid)
{
    const float scale = static_cast<float>(windowScale);
    const float width = static_cast<float>(baseWidth) * scale;
    const float height = static_cast<float>(baseHeight) * scale;
    const float lineHeight = smallFont ? smallFont->lineHeight : 0;
    if (grid.Covering() == ImageGrid::Cover::thirds) {
        grid.Layout(0, 0, width, height, lineHeight);
        return;
    }
    const float margin = 8 * scale;
    grid.Layout(margin, margin, width - 2 * margin, height - 2 * margin - 50 * scale, lineHeight);
}

void ResetRenderFrame()
{
    delete targetRaster;
    targetRaster = nullptr;
    lastShown.reset();
    targetBlank = false;
    rasterFollows = false;
}

bool RenderFrame()
{
    // A frame that draws parts is timed whole too: the rest of it (the upload, the screen,
    // the overlays) comes with every frame a generation's drawing takes.
    const auto frameStart = std::chrono::steady_clock::now();
    TIX watch;
    // Whole target units, as the frame handler hands them to the view.
    float mouseX = 0, mouseY = 0;
    LogicalMousePosition(&mouseX, &mouseY);
    watch.Reset();
    watch.Run(true);

    targetSprite->SetTexture(engine->Target_GetTexture(renderTarget));

    const int clipWidth = static_cast<int>(baseWidth);
    const int clipHeight = static_cast<int>(baseHeight);
    const float zoom = static_cast<float>(document.zoom);
    // In tone mode the parts add up in the float target, which the render target shows;
    // they are drawn through the engine then, as the raster holds 8-bit pixels only.
    const HTARGET tone = toneMode.on ? ToneTarget() : 0;
    TargetRaster* const raster = tone ? nullptr : targetRaster;
    // The raster does not follow what is drawn through the engine: back on it, the
    // drawing begins afresh.
    if (raster && !rasterFollows)
        renderCursor = 0;
    rasterFollows = raster != nullptr;
    const int32_t cursorBefore = renderCursor;
    int32_t drawn = 0;
    // Of the parts alone, timed apart from the budget's watch, which the drawing reads.
    double drawSeconds = 0;
    const bool clearing = renderCursor <= 0;
    bool targetChanged = false;
    engine->Gfx_BeginScene(tone ? tone : renderTarget);
    engine->Gfx_SetTransform(0, 0, 0, 0, 0, zoom, zoom);
    if (clearing) {
        engine->Gfx_Clear(0);
        if (raster)
            raster->Clear();
        // The float target is cleared; the render target changes with the pass.
        if (!tone) {
            targetChanged = !targetBlank;
            targetBlank = true;
        }
    }
    engine->Gfx_SetClipping(0, 0, clipWidth, clipHeight);
    // A step of the tone pass after the parts takes its share of the frame; the parts
    // keep a fifth of the budget at least.
    const bool showTone = tone && ToneDue(clearing);
    const double budgetMs = showTone ? std::max(drawBudgetMs * 0.2, drawBudgetMs - ToneStepMs()) : drawBudgetMs;
    if (!frameInput.Held(KEY_RBUTTON)) {
        const int32_t drawnBefore = std::max(renderCursor, 0);
        const auto drawStart = std::chrono::steady_clock::now();
        if (lineageExplorer.Showing()) {
            drawn = DrawLineageParts(&watch, zoom, lineageExplorer.Lit(), raster, budgetMs);
        } else {
            DrawParts(&watch, zoom, raster, budgetMs);
            drawn = renderCursor - drawnBefore;
        }
        drawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStart).count();
        if (renderCursor != cursorBefore || drawn > 0) {
            targetChanged = true;
            targetBlank = false;
        }
    }
    if (raster)
        raster->Upload(*engine, renderTarget);
    engine->Gfx_EndScene();
    if (!tone || clearing || renderCursor != cursorBefore)
        ToneTargetChanged();
    // Parts that took the whole frame already (a few huge ones) put the pass off to a
    // later frame, unless the drawing is done or has been put off long enough.
    watch.Run(false);
    const bool overrun = watch.Elapsed(1) > drawBudgetMs && renderCursor < SelectBuffer(NEXT)->count &&
                         tonePass.framesSince < 4 * TonePass::refreshFrames;
    // A pass that ends in this frame sets it back to 0.
    ++tonePass.framesSince;
    if (showTone && (clearing || !overrun)) {
        // One step, and those after it that still fit into the frame; a whole pass at most.
        for (int step = 0; step <= TonePass::bands; ++step) {
            if (step > 0) {
                watch.Run(false);
                if (!ToneDue(false) || watch.Elapsed(1) + ToneStepMs() > drawBudgetMs)
                    break;
            }
            if (ToneStep()) {
                targetChanged = true;
                targetBlank = false;
            }
        }
    }

    ShownScreen shown;
    if (dragging) {
        shown.targetX = static_cast<float>(lastMouseX) - dragAnchorX;
        shown.targetY = static_cast<float>(lastMouseY) - dragAnchorY;
    } else {
        dragAnchorX = mouseX;
        dragAnchorY = mouseY;
    }
    FrameOverlays(&shown);
    if (shownGrid) {
        shownGrid->TakeDeliveries(*engine, gridDeliveriesPerFrame);
        LayOutOverWindow(*shownGrid);
        shown.imageGrid = shownGrid->Version();
        // The grid covers the picture: what the overlays say of it does not show.
        shown.help = false;
        shown.noPictures = false;
        shown.partCount.clear();
        shown.nextGeneration.clear();
        shown.lineage.clear();
    }
    // A tone pass still to come (put off, or waiting its frame) keeps the frames going.
    // A search for the part under the pointer goes on in the frames to come.
    if (!targetChanged && ToneShown() && !InputUnderWay() && !lineageExplorer.Searching() && !shown.notice &&
        lastShown && *lastShown == shown) {
        // The part-count overlay ends when frameTime passes infoUntil.
        double dueSeconds = infoUntil > frameTime ? (infoUntil - frameTime) * framePeriod : 0.0;
        if (shownGrid && shownGrid->Waiting())
            dueSeconds = dueSeconds > 0 ? std::min<double>(dueSeconds, gridPollSeconds) : gridPollSeconds;
        if (engine->System_KeepScreen(static_cast<float>(dueSeconds)))
            return false;
    }
    lastShown = shown;

    engine->Gfx_BeginScene(0);
    // The screen holds the logical screen at window scale; a 960 x 960 window needs none.
    if (windowScale != 1.0)
        engine->Gfx_SetTransform(0, 0, 0, 0, 0, static_cast<float>(windowScale), static_cast<float>(windowScale));
    engine->Gfx_Clear(0);
    engine->Gfx_SetClipping(0, 0, clipWidth, clipHeight);
    // At window scale 1 the screen shows the target pixel for pixel, over a cleared
    // screen: a copy gives the same pixels as drawing it blended, for less work. A grid
    // covers the window on black: the picture does not show between its cells, and a
    // software GL fills only their pixels.
    if (!shownGrid && windowScale == 1.0)
        engine->Gfx_CopyTarget(renderTarget, static_cast<int>(shown.targetX), static_cast<int>(shown.targetY));
    else if (!shownGrid)
        targetSprite->Render(shown.targetX, shown.targetY);
    if (windowScale != 1.0)
        engine->Gfx_SetTransform(0, 0, 0, 0, 0, 1.0f, 1.0f);
    if (shownGrid)
        shownGrid->Draw(*engine, *smallFont);
    DrawOverlays(shown);
    engine->Gfx_EndScene();
    if (drawn > 0) {
        const PART_BUFFER* next = SelectBuffer(NEXT);
        const double work = PartFill::OfParts(next->items, next->count, PartFill::Current()) * drawn / next->count;
        workRates.RecordDrawing(drawn, drawSeconds, work,
                                raster ? WorkRates::Drawer::onProcessor : WorkRates::Drawer::throughEngine, next->items,
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count(),
                                next->count);
    }
    return false;
}
