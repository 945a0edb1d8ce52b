#pragma once

// The frame function that start-up hands the engine: takes the frame's input snapshot
// from the engine, runs UpdateFrame on it and plays the sound cues the frame queued.
// Returns UpdateFrame's answer: true ends the frame loop.
bool RunFrame();

// Plays the queued sound cues through the engine, in order, and empties the queue.
// Without an engine the cues are dropped.
void PlaySoundCues();
