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
// advances renderCursor. The caller sets the scene's target, clipping and transform,
// which scales by `zoom` target pixels per unit.
// A part smaller than a pixel is drawn as one upright pixel about its position, of its
// picture's average colour (its smallest mipmap level), its coverage (alpha-blended
// pictures) or colour (additive ones) weighted by its area in pixels: many such parts
// add up to the light their area predicts instead of lighting whole pixels or none.
// With a running watch it stops once the watch passes drawBudgetMs, read as above,
// after at least one part; without one (null) it draws every part left.
void DrawParts(TIX* watch, float zoom);
