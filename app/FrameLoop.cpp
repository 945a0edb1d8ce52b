#include "app/FrameLoop.h"

#include "state/App.h"
#include "app/LineageControl.h"
#include "app/UserPictures.h"
#include "app/WindowCommands.h"
#include "fractal/FrameHandler.h"
#include "fractal/MemoryGuard.h"
#include "fractal/SPRITE.h"
#include "fractal/SoundCue.h"
#include "fractal/ViewControl.h"
#include "render/Notice.h"

bool RunFrame()
{
    return RunFrameOn(FrameInput::Read(*engine));
}

bool RunFrameOn(const FrameInput& input)
{
    frameInput = input;
    // Before the frame's keys, so that N in the same frame composes with the new pictures.
    TakeDroppedPictures(frameInput.dropped);
    RunGridInput(frameInput);
    bool quit = UpdateFrame();
    RunWindowCommands();
    // A generation the memory guard refused, on Tab or for a code shown: the picture
    // stays, and the notice says why.
    if (!memoryRefusal.empty()) {
        ShowNotice(memoryRefusal);
        memoryRefusal.clear();
    }
    // Auto-fit and a code shown move the view after ControlView placed the origin: the
    // frame's parts are drawn with the view the frame ends with.
    SetOrigin();
    // The pointer is read against that view.
    if (!quit)
        RunLineageControl();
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
