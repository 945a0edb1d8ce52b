#include "fractal/FrameHandler.h"

#include "app/App.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/SoundCue.h"
#include "fractal/ViewControl.h"
#include "support/TIX.h"

FrameInput frameInput;
double frameTime = 0;
double nextKeyTime = 0;
double infoUntil = 0;
TIX* stepTimer = nullptr;

namespace {

bool KeyCommand(int key)
{
    return nextKeyTime < frameTime && frameInput.Held(key);
}

// Runs at most one key command; true when X asks to end the loop.
bool RunKeyCommands()
{
    if (KeyCommand(KEY_X))
        return true;
    if (KeyCommand(KEY_N)) {
        ResetScene();
        document.Generate(GEN_ALL);
    } else if (KeyCommand(KEY_A)) {
        document.autoMode = 1;
    } else if (KeyCommand(KEY_SPACE)) {
        renderCursor = 0;
        int32_t step = frameInput.Held(KEY_CTRL) ? -1 : 1;
        document.paletteShift = (document.paletteShift + step + 256) % 256;
    } else if (KeyCommand(KEY_B)) {
        ResetScene();
        document.Generate(GEN_PALETTE);
        document.autoMode = 0;
        QueueSound(effectColors, 70);
    } else {
        return false;
    }
    nextKeyTime = frameTime + keyDelay;
    return false;
}

} // namespace

bool UpdateFrame()
{
    float dt = frameInput.delta;
    TIX timer;
    timer.Reset();
    timer.Run(true);
    stepTimer = &timer;

    float mx = static_cast<float>(frameInput.mouseX / windowScale);
    float my = static_cast<float>(frameInput.mouseY / windowScale);
    ControlView(mx, my);

    if (RunKeyCommands()) {
        stepTimer = nullptr;
        return true;
    }

    BeginGeneration();
    GrowStep();
    AutoFit();
    stepTimer = nullptr;

    frameTime = frameTime + dt / framePeriod;
    return false;
}
