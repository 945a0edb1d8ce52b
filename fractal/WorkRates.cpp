#include "fractal/WorkRates.h"

WorkRates workRates;

void WorkRates::Record(Sums& sums, int64_t parts, double seconds)
{
    if (parts <= 0 || !(seconds > 0))
        return;
    sums.parts += static_cast<double>(parts);
    sums.seconds += seconds;
    // Scaled down together, the sums keep their ratio and weigh new work more.
    if (sums.seconds > memorySeconds) {
        const double keep = memorySeconds / sums.seconds;
        sums.parts *= keep;
        sums.seconds *= keep;
    }
}

double WorkRates::Rate(const Sums& sums, double fallback)
{
    return sums.seconds > 0 && sums.parts > 0 ? sums.parts / sums.seconds : fallback;
}
