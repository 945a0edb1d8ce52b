/*
 * Turns a point about a pivot by taking its distance and direction from the pivot, adding the
 * angle, and stepping back from the pivot along the new direction.
 */
#include "tests/kit/RotateAbout.h"

#include <cmath>

#include "tests/kit/DirectionAngle.h"

void RotateAbout(float& x, float& y, float pivotX, float pivotY, float angle)
{
    // The offset runs from the point to the pivot, which is why the new position is the pivot
    // minus the rotated offset.
    float dx = pivotX - x;
    float dy = pivotY - y;
    float r = static_cast<float>(
        std::sqrt(std::fabs(static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * dy)));
    float phi = static_cast<float>(static_cast<double>(DirectionAngle(dx, dy)) + angle);
    x = static_cast<float>(pivotX - std::cos(static_cast<double>(phi)) * r);
    y = static_cast<float>(pivotY - std::sin(static_cast<double>(phi)) * r);
}
