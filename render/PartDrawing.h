#pragma once

#include <cstdint>

#include "fractal/PALETTE_ENTRY.h"

class TargetRaster;
class TIX;

// Milliseconds of a frame that drawing parts may take.
constexpr double drawBudgetMs = 30.0;
// The watch is read after this many parts at most: reading it costs more than
// handing a small part to the engine.
constexpr int32_t partsPerWatchReading = 256;
// ... or sooner, once the parts since the last reading cover this many pixels of the
// target (by their pictures' sizes, unclipped): a few large parts keep a software
// renderer filling for milliseconds.
constexpr float pixelsPerWatchReading = 65536.0f;
// After the first reading, the parts handed to the engine at once are as many as the
// time per part measured so far in the call says take this long (or what is left of
// the budget, if less), at most four times as many as the time before: parts that
// follow larger than those measured overshoot by little. (The largest part of NEXT says
// nothing of the parts drawn when most of them lie outside a zoomed-in view.)
constexpr double partChunkMs = 2.0;
// The same, drawing on the processor into a TargetRaster: each run costs a start of
// the threads and a pass over the pixels it reached, so runs are longer.
constexpr double processorChunkMs = 5.0;

// Draws the parts of NEXT from renderCursor on into the scene that is open, each with its
// picture and palette colour at the registry's origin and the document's partScale, and
// advances renderCursor. The caller sets the scene's target, clipping and transform,
// which scales by `zoom` target pixels per unit.
// A part smaller than a pixel is drawn as one upright pixel about its position, of its
// picture's average colour (its smallest mipmap level), its coverage (alpha-blended
// pictures) or colour (additive ones) weighted by its area in pixels: many such parts
// add up to the light their area predicts instead of lighting whole pixels or none.
// The parts go to the engine as they are stored, in runs (Gfx_RenderParts), which
// builds their quads itself. With a running watch it stops once the watch passes
// budgetMs, read after each run: the first run is partsPerWatchReading parts, or
// fewer when the largest part of NEXT would cover pixelsPerWatchReading pixels sooner,
// the later ones sized by partChunkMs. It stops sooner when one more
// part, at the time per part measured in the call, would pass the budget. At least one
// part is drawn. Without a watch (null) it draws every part left in one run.
// With a raster the runs are drawn on the processor into it instead of through the
// engine (with the pictures' texels as the engine holds them, the same blending, and
// parts under a pixel shared out over the four pixels about them), in runs sized by
// processorChunkMs; the caller uploads the rows they changed. A frame that has more to
// do after the parts (tone mode's pass) gives them a smaller budget.
void DrawParts(TIX* watch, float zoom, TargetRaster* raster = nullptr, double budgetMs = drawBudgetMs);

// DrawParts over parts cursor .. end - 1 of NEXT (end cut to its count), advancing
// `cursor`, tinted by `palette` in place of the document's.
void DrawPartRun(TIX* watch, float zoom, const PALETTE_ENTRY palette[256], int32_t& cursor, int32_t end,
                 TargetRaster* raster = nullptr, double budgetMs = drawBudgetMs);
