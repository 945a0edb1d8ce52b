/*
 * Defines the application globals with their load values, and lists the resettable ones in a
 * GlobalReset that snapshots them where it is defined.
 */
#include "state/App.h"

#include <algorithm>
#include <cmath>

#include "support/GlobalReset.h"

Engine* engine = nullptr;
double baseWidth = 960.0;
double baseHeight = 960.0;
double windowScale = 1.0;
const double fitMargin = 100.0;
const int framesPerSecond = 50;
const double framePeriod = 1.0 / framesPerSecond;
const double keyDelay = 0.35 / framePeriod;
const char* const productName = "Vornaly";
const char* const makerAddress = "vornaly.art";

HTARGET renderTarget = 0;
HTARGET toneTarget = 0;
gfxSprite* targetSprite = nullptr;
KIVO* registry = nullptr;
gfxFont* bigFont = nullptr;
gfxFont* smallFont = nullptr;
HEFFECT effectColors = 0;
HEFFECT effectIteration = 0;
HEFFECT effectCompositions[6] = {};

namespace {

const GlobalReset appGlobals(engine, baseWidth, baseHeight, windowScale, renderTarget, toneTarget, targetSprite,
                             registry, bigFont, smallFont, effectColors, effectIteration, effectCompositions);

} // namespace

void ResetAppGlobals()
{
    appGlobals();
}

double WindowScale()
{
    int width = 0, height = 0;
    engine->System_GetDesktopSize(&width, &height);
    double m = std::max(600, std::min(width, height));
    double u = m - 60.0;
    if (u >= baseHeight)
        return 1.0;
    // A desktop of 1366 x 768 gives u = 708, and 708 / 960 * 8 = 5.9, floored to 5, gives 0.625;
    // the 600 floor keeps u at 540 or more, which gives 0.5.
    return std::max(leastWindowScale, std::floor(u / baseHeight * 8.0) * 0.125);
}
