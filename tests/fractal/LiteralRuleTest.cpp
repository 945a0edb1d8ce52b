/*
 * Tests the geometry helpers the literal growth rule rests on: DirectionAngle gives a direction's
 * angle, 0 for the zero vector, and RotateAbout turns a point counterclockwise about a pivot,
 * keeping its distance.
 */
#include <gtest/gtest.h>

#include "tests/kit/DirectionAngle.h"
#include "tests/kit/RotateAbout.h"

// The geometry of the growth rule as written, which the growth is tested and measured
// against.

namespace {

constexpr double pi = 3.141592653589793;

} // namespace

TEST(GenerationGeometry, DirectionAngleQuadrants)
{
    struct Case {
        float dx, dy;
        double expected;
    };
    // For example, (0, 1) is a quarter turn, pi/2, and the zero vector gives 0 rather than
    // failing.
    const Case cases[] = {
        {0, 0, 0.0}, {1, 0, 0.0},           {0, 1, pi / 2},      {1, 1, pi / 4},      {-1, 1, 3 * pi / 4},
        {-1, 0, pi}, {-1, -1, -3 * pi / 4}, {0, -1, 3 * pi / 2}, {1, -1, 7 * pi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DirectionAngle(c.dx, c.dy), c.expected, 1e-6) << c.dx << ", " << c.dy;
}

TEST(GenerationGeometry, RotateAboutKeepsTheDistanceToThePivot)
{
    struct Case {
        float x, y, pivotX, pivotY, angle;
        float expectedX, expectedY;
    };
    // For example, (11, 5) turned a quarter about (10, 5) goes to (10, 6), and a point on the
    // pivot stays where it is.
    const Case cases[] = {
        {11, 5, 10, 5, static_cast<float>(pi / 2), 10, 6},
        {11, 5, 10, 5, static_cast<float>(pi), 9, 5},
        {-3, 4, 0, 0, 0, -3, 4},
        {7, 7, 7, 7, 1.0f, 7, 7},
        {100, 0, 0, 0, static_cast<float>(-pi / 2), 0, -100},
    };
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        RotateAbout(x, y, c.pivotX, c.pivotY, c.angle);
        EXPECT_NEAR(x, c.expectedX, 1e-4) << c.x << ", " << c.y;
        EXPECT_NEAR(y, c.expectedY, 1e-4) << c.x << ", " << c.y;
    }
}
