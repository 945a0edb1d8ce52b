/*
 * Computes a direction's angle from the one-argument arctangent, shifted by pi or 2pi by quadrant,
 * so it matches atan2 up to 2pi.
 */
#include "tests/kit/DirectionAngle.h"

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

} // namespace

float DirectionAngle(float dx, float dy)
{
    float a;
    // A zero dx scales dy by 1e38, so atan lands near plus or minus pi/2, or exactly 0 when dy is
    // 0.
    if (dx == 0.0f)
        a = static_cast<float>(std::atan(static_cast<double>(dy) * 1e38));
    else
        a = static_cast<float>(std::atan(static_cast<double>(dy) / static_cast<double>(dx)));
    if (dx >= 0.0f && dy >= 0.0f)
        return a;
    if (dx < 0.0f && dy >= 0.0f)
        return static_cast<float>(a + pi);
    if (dx < 0.0f)
        return static_cast<float>(a - pi);
    // Only dx >= 0 with dy < 0 is left: (0, -1) gives -pi/2 + 2pi = 3pi/2.
    return static_cast<float>(a + 2.0 * pi);
}
