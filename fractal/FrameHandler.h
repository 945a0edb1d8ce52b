#pragma once

#include "engine/FrameInput.h"

class TIX;

// The input of the running frame, taken by the frame loop before UpdateFrame; every
// fractal function that reacts to the user reads it.
extern FrameInput frameInput;

// Time base in frame units (1/50 s), advanced at the end of every UpdateFrame.
extern double frameTime;
// Key commands are accepted only while nextKeyTime < frameTime.
extern double nextKeyTime;
// The part-count overlay shows while frameTime is below this.
extern double infoUntil;
// The stopwatch started at the beginning of the running UpdateFrame; null outside it.
extern TIX* stepTimer;

// The frame function: view control, one key command, growth, auto-fit, time base.
// Commands that need the window are queued in
// windowRequests.
// Returns true to end the frame loop (key X).
bool UpdateFrame();
