#pragma once

class TIX;

// Milliseconds of a frame that drawing parts may take.
constexpr double drawBudgetMs = 30.0;

// Draws the parts of NEXT from renderCursor on into the scene that is open, each with its
// picture and palette colour at the registry's origin and the document's partScale, and
// advances renderCursor. With a running watch it stops once the watch passes
// drawBudgetMs, after at least one part; without one (null) it draws every part left.
// The caller sets the scene's target, zoom transform and clipping.
void DrawParts(TIX* watch);
