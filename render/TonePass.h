#pragma once

#include <cstdint>

#include "engine/Engine.h"

// Tone mode in the window: the parts are drawn into the float target toneTarget, and
// the render target shows it through the tone curve, its white taken from the levels
// of the target's blocks (ToneCurve::PreviewBlock), as vornaly-render takes it from
// its preview. What shows the render target (the screen, S) is unchanged.
//
// The pass (the levels read back, the curve over every pixel) costs a frame several
// milliseconds on a software renderer: while a picture is drawn over many frames it
// runs every refreshFrames frames, in a frame whose parts have that much less of the
// budget (put off while single huge parts take whole frames, up to four times as long),
// and once more in the frame after the last part.
struct TonePass {
    static constexpr int refreshFrames = 8;

    // The render target shows the float target as it stands, with this curve.
    bool current = false;
    int32_t brightness = 0;
    gfxTone tone;
    // Frames since the last pass.
    int framesSince = 0;
    // Milliseconds the last pass took.
    double costMs = 0;
};

extern TonePass tonePass;

// The float target, made at the render target's size when missing; 0 when the engine
// has none.
HTARGET ToneTarget();

// The pass is due in this frame: the render target does not show the float target as
// it stands (`cleared` now, drawn into since, or another brightness), and the drawing
// is done, or begins afresh, or refreshFrames frames have passed.
bool ToneDue(bool cleared);
// Shows the float target in the render target through the curve of its levels.
void ShowTone();
// The render target shows what the window shows: tone mode is off or has no float
// target, or the pass shows the float target as it stands.
bool ToneShown();
