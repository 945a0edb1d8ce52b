#pragma once

#include <cstdint>
#include <vector>

#include "engine/Engine.h"

// Tone mode in the window: the parts are drawn into the float target toneTarget, and
// the render target shows it through the tone curve, its white taken from the levels
// of the target's blocks (ToneCurve::PreviewBlock), as vornaly-render takes it from
// its preview. What shows the render target (the screen, S) is unchanged.
//
// A pass costs a frame many milliseconds on a software renderer, so it is done in
// steps: first the levels are read and the curve chosen, then the curve is drawn over
// the render target in `bands` bands of rows, top to bottom. A frame takes the steps
// that fit into what its parts left of the budget, at least one (the parts then have
// the next step's cost less of the budget); a frame that draws no parts usually has
// room for a whole pass. While a picture is drawn over many frames a pass begins
// every refreshFrames frames (put off while single huge parts take whole frames, up
// to four times as long), and once more when the last part is drawn. Parts drawn
// while a pass is under way show in the bands toned after them, with the curve of the
// levels read before; the pass after the last part reads the levels after it, so the
// finished picture is what one whole pass over it shows.
struct TonePass {
    static constexpr int refreshFrames = 8;
    static constexpr int bands = 2;

    // The render target shows the float target as it stands, with this curve: the
    // levels were read after its last change and every band drawn since.
    bool current = false;
    int32_t brightness = 0;
    gfxTone tone;
    // The levels of the float target as it stands (nothing drawn into it or cleared
    // since they were read), and the levels last read.
    bool levelsFresh = false;
    std::vector<float> levels;
    // Bands drawn with `tone` in the pass under way; `bands` when none is.
    int bandsDrawn = bands;
    // Frames since the last pass ended.
    int framesSince = 0;
    // Milliseconds the last reading of the levels and the last band took.
    double levelsMs = 0;
    double bandMs = 0;
};

extern TonePass tonePass;

// The float target, made at the render target's size when missing; 0 when the engine
// has none.
HTARGET ToneTarget();

// Parts were drawn into the float target, or it was cleared: the render target and
// the levels no longer show it as it stands.
void ToneTargetChanged();
// A step of the pass is due in this frame: the render target does not show the float
// target as it stands (`cleared` now, drawn into since, or another brightness), and a
// pass is under way, or the drawing is done, or begins afresh, or refreshFrames frames
// have passed.
bool ToneDue(bool cleared);
// Milliseconds the next step will take, as the last one of its kind took.
double ToneStepMs();
// Takes the next step of the pass; true when it drew into the render target.
bool ToneStep();
// The render target shows what the window shows: tone mode is off or has no float
// target, or the pass shows the float target as it stands.
bool ToneShown();
