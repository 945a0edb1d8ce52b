/*
 * Decides whether two genomes make the same composition: same transform count and palette walk,
 * and for each used transform (at most five) the same picture and float bits.
 */
#include "fractal/CompositionGenome.h"

#include <cstring>

bool CompositionGenome::operator==(const CompositionGenome& other) const
{
    if (count != other.count)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (paletteStart[i] != other.paletteStart[i] || paletteStep[i] != other.paletteStep[i])
            return false;
    }
    for (int32_t i = 0; i < count && i < 5; ++i) {
        const PART& a = transforms[i];
        const PART& b = other.transforms[i];
        // memcmp compares bits, not values, so a NaN equals a NaN of the same bits while 0.0 and
        // -0.0 differ.
        if (a.picture != b.picture || std::memcmp(&a.x, &b.x, sizeof(float)) != 0 ||
            std::memcmp(&a.y, &b.y, sizeof(float)) != 0 || std::memcmp(&a.angle, &b.angle, sizeof(float)) != 0 ||
            std::memcmp(&a.scale, &b.scale, sizeof(float)) != 0)
            return false;
    }
    return true;
}
