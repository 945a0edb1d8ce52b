#pragma once

class ImageGrid;
class TargetRaster;

// Mouse position in logical pixels at the last frame without a drag: the point the
// render target is shown shifted from while the right button drags.
extern float dragAnchorX;
extern float dragAnchorY;

// The render target drawn on the processor (its parts drawn into this copy of its
// pixels, the rows changed uploaded every frame), or null: the parts are drawn
// through the engine. ChoosePartDrawing sets it.
extern TargetRaster* targetRaster;

// The grid that covers the window (the gallery's pages or the variations), or null. Its
// owner sets it and keeps it alive while it shows; the render handler takes its
// deliveries, lays it out over the window and draws it instead of the picture and its
// overlays, under the notice.
extern ImageGrid* shownGrid;

// Lays a grid out as it covers the window, in window pixels: pages in the whole window
// but a margin and the notice's line at the bottom, thirds in the whole window. Its
// owner may call it before the grid first shows, to draw its images at the size of
// their cells.
void LayOutOverWindow(ImageGrid& grid);

// Images a grid takes in one frame: each becomes a texture, so a page that arrives at
// once goes up over a few frames instead of in one long one (on llvmpipe under load three
// a frame gave frames of 100 ms and more; one, none past 40 ms, and pages fill as soon).
constexpr int gridDeliveriesPerFrame = 1;

// While a grid waits for images, a frame that changes nothing keeps the screen for at
// most this long (in seconds) before it looks for them again: images come from other
// threads, which wake no frame.
constexpr float gridPollSeconds = 0.05f;

// Draws the render target's parts on the processor or through the engine, as
// TargetRaster::Chosen says for the engine's renderer and `forced` (the environment's
// VORNALY_RENDERER, or null). Call it once the render target exists.
void ChoosePartDrawing(const char* forced);

// The render handler: draws the next parts of the growing generation into the render
// target within 30 ms, shows the target, the shown grid and the overlays. A frame in which nothing
// changes (no part drawn, the target not cleared, no key or button held, no wheel or
// drop, no notice, no search for the part under the pointer under way, the target where
// it stood and the overlays as they were) asks the engine to keep the screen instead
// (System_KeepScreen, due when the part-count overlay ends) and draws nothing on it when
// the engine does. Returns false.
bool RenderFrame();

// Deletes the raster and forgets the screen last shown.
void ResetRenderFrame();
