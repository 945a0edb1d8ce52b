/*
 * Appends cues in call order; nothing is played here.
 */
#include "fractal/SoundCue.h"

std::vector<SoundCue> soundCues;

void QueueSound(HEFFECT effect, int volume, bool composition)
{
    soundCues.push_back({effect, volume, composition});
}
