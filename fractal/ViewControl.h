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

// Wheel zoom, Ctrl+wheel part size, right-button pan; (mx, my) is the mouse position
// in logical screen units. Sets the registry's originX/originY.
void ControlView(float mx, float my);
// In auto mode, shrinks or grows the zoom and moves the pan toward the centre by one
// step per frame so that NEXT fits the screen.
void AutoFit();
