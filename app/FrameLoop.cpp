#include "app/FrameLoop.h"

#include "app/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/SPRITE.h"
#include "fractal/SoundCue.h"

bool RunFrame()
{
    frameInput = FrameInput::Read(*engine);
    bool quit = UpdateFrame();
    PlaySoundCues();
    return quit;
}

void PlaySoundCues()
{
    if (engine) {
        for (const SoundCue& cue : soundCues) {
            if (!cue.composition) {
                engine->Effect_PlayEx(cue.effect, cue.volume, 0, 1.0f, false);
                continue;
            }
            if (engine->Channel_IsPlaying(soundChannel))
                engine->Channel_Stop(soundChannel);
            soundChannel = engine->Effect_PlayEx(cue.effect, cue.volume, 0, 1.0f, false);
        }
    }
    soundCues.clear();
}
