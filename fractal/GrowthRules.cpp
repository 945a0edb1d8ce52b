/*
 * Turns each transform into the lanes growth adds and multiplies; cosine and sine are taken in
 * double, so each offset is rounded to float only once.
 */
#include "fractal/GrowthRules.h"

#include <cmath>

#include "fractal/PART_BUFFER.h"

using namespace GrowthLanes;

GrowthRules GrowthRules::Of(const PART* transforms, int32_t count)
{
    GrowthRules g{};
    g.count = count;
    for (int32_t i = 0; i < count; ++i) {
        const PART& t = transforms[i];
        double c = std::cos(static_cast<double>(t.angle));
        double s = std::sin(static_cast<double>(t.angle));
        float offsetX = static_cast<float>(t.scale * (c * t.x - s * t.y));
        float offsetY = static_cast<float>(t.scale * (s * t.x + c * t.y));
        g.picture[i] = t.picture;
        g.pictureBits |= PART_BUFFER::PictureBit(t.picture);
        g.factor[i] = Set(1, 1, 1, t.scale);
        g.alongC[i] = Set(offsetX, offsetY, 0, 0);
        // alongS is alongC turned a quarter, so the parent's sine term completes its rotation of
        // the offset: x moves by c*offsetX - s*offsetY.
        g.alongS[i] = Set(-offsetY, offsetX, 0, 0);
        g.added[i] = Set(0, 0, t.angle, 0);
    }
    return g;
}
