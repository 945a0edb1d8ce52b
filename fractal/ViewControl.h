#pragma once

#include <cstdint>

// 1 while a right-button drag is under way.
extern int32_t dragging;
// Mouse position of the last frame in logical units, truncated toward zero.
extern int32_t lastMouseX;
extern int32_t lastMouseY;

// Bounds of the wheel's zoom and part size. Far inside the range of the floats the
// drawing computes with, so that no turn of the wheel, however long, loses the picture:
// turned back, the wheel always brings it back.
constexpr double greatestZoom = 1e9;
constexpr double leastPartScale = 1e-9;
constexpr double greatestPartScale = 1e12;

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
