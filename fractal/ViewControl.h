#pragma once

#include <cstdint>

#include "state/App.h"

// 1 while a right-button drag is under way.
extern int32_t dragging;
// Mouse position of the last frame in logical units, truncated toward zero.
extern int32_t lastMouseX;
extern int32_t lastMouseY;

// Bounds of the view. Far inside the range of the floats the drawing computes with, so
// that no turn of the wheel and no drag, however long, loses the picture: turned back,
// the wheel always brings it back. The wheel's least zoom is leastZoom times the window
// scale; auto-fit keeps to the same bounds. A composition code holds a view inside them.
constexpr double leastZoom = 1e-4;
constexpr double greatestZoom = 1e9;
constexpr double leastPartScale = 1e-9;
constexpr double greatestPartScale = 1e12;
// The least zoom at any window scale: the least a code may hold.
constexpr double leastCodeZoom = leastZoom * leastWindowScale;

// The pan of the farthest view in which a part can still be on screen. A part lies
// within |translation| / (1 - scale) of the origin: translations reach 450 * 2^6 units
// across (six mutations each doubling one) and 450 down, scales reach 0.65. At the
// least zoom a screen of up to 16384 pixels shows 8192 / leastZoom units either side
// of the point the pan puts in its middle. Beyond the sum no part shows at any zoom:
// the drag stops there.
constexpr double farthestPart = (450.0 * 64 + 450.0) / (1 - 0.65);
constexpr double greatestPan = 1e8;
static_assert(8192 / leastZoom + farthestPart < greatestPan);
static_assert(greatestPan < 2 * (8192 / leastZoom + farthestPart));

// The mouse position of the frame's input in logical screen units, truncated toward zero
// to whole units: the view keeps the last position in them, and a position between two
// would move the picture again every frame while the pointer rests (below window scale 1
// most window pixels fall between two).
void LogicalMousePosition(float* x, float* y);
// Wheel zoom, Ctrl+wheel part size, right-button pan; (mx, my) is the mouse position
// in logical screen units. Sets the registry's originX/originY.
void ControlView(float mx, float my);
// Sets the registry's originX/originY from the document's zoom and pan. ControlView
// does so at the start of every frame; whatever changes the view later in the frame
// calls it too, or the frame's parts are drawn where the old view had them.
void SetOrigin();
// In auto mode, shrinks or grows the zoom and moves the pan toward the centre by one
// step per frame so that NEXT fits the screen.
void AutoFit();
