#pragma once

#include <cstdint>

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

// Draws the parts of NEXT from renderCursor on into the scene that is open, each with its
// picture and palette colour at the registry's origin and the document's partScale, and
// advances renderCursor. With a running watch it stops once the watch passes
// drawBudgetMs, read as above, after at least one part; without one (null) it draws
// every part left. The caller sets the scene's target, zoom transform and clipping;
// the pixel count assumes the document's zoom.
void DrawParts(TIX* watch);
