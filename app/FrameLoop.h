#pragma once

#include "engine/FrameInput.h"

// The frame function that start-up hands the engine: takes the frame's input snapshot
// from the engine, takes the pictures dropped onto the window, lets the grid that
// covers the window take its input first (RunGridInput), runs UpdateFrame on what is
// left of it, carries out the window commands it asked for and plays the sound cues it
// queued.
// Returns UpdateFrame's answer: true ends the frame loop.
bool RunFrame();
// The same frame on this input instead of the engine's (a benchmark scripts its keys).
bool RunFrameOn(const FrameInput& input);

// Plays the queued sound cues through the engine, in order, and empties the queue.
// Without an engine the cues are dropped.
void PlaySoundCues();
