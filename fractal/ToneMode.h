#pragma once

#include <cstdint>

// Tone mode: the parts add up in floating point and the picture is shown through a
// tone curve (engine/ToneCurve.h), so dense additive stacks keep their structure
// instead of clipping to white. It is a mode of the window, kept across compositions;
// the composition code carries it with the brightness.
struct ToneMode {
    bool on = false;
    // Thirds of a stop, -ToneCurve::maxSteps..ToneCurve::maxSteps.
    int32_t brightness = 0;
};

extern ToneMode toneMode;
