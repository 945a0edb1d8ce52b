#pragma once

// Direction of (dx, dy) in radians, between -pi and 2pi; equal to atan2(dy, dx) up to
// 2pi. The angle the growth rule as written turns children by.
float DirectionAngle(float dx, float dy);
