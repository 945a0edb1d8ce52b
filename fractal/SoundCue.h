#pragma once

#include <vector>

#include "engine/Engine.h"

// A sound that a frame asks for. The fractal engine only queues cues; the frame loop
// plays the queue through the engine once the frame's logic has run.
struct SoundCue {
    HEFFECT effect = 0;
    int volume = 100;
    // A composition sound stops the composition sound still playing, and its channel
    // becomes soundChannel.
    bool composition = false;
};

// The cues queued since the queue was last played, in order.
extern std::vector<SoundCue> soundCues;

void QueueSound(HEFFECT effect, int volume, bool composition = false);
