#pragma once

// Replaces (x, y) by the point rotated by angle (radians) about the pivot, through its
// distance and DirectionAngle, as the growth rule is written.
void RotateAbout(float& x, float& y, float pivotX, float pivotY, float angle);
