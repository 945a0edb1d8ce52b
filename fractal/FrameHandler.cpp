/*
 * Runs one frame: the mouse moves the view, at most one key command runs, then a generation is
 * begun or grown, with the growth timed into workRates, the view is fitted and the frame clock
 * moves on. Key commands are spaced by nextKeyTime, in units of frames; most of them only queue a
 * WindowRequest for the window to carry out. stepTimer points at a timer local to UpdateFrame only
 * while the frame runs.
 */
#include "fractal/FrameHandler.h"

#include <algorithm>
#include <chrono>

#include "state/App.h"
#include "fractal/BeginGeneration.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/SoundCue.h"
#include "fractal/ToneMode.h"
#include "fractal/ViewControl.h"
#include "fractal/WindowRequest.h"
#include "engine/ToneCurve.h"
#include "fractal/WorkRates.h"
#include "support/TIX.h"

FrameInput frameInput;
double frameTime = 0;
double nextKeyTime = 0;
double infoUntil = 0;
TIX* stepTimer = nullptr;

namespace {

bool KeyCommand(int key)
{
    // Once a command has run, a held key acts again only after keyDelay frames.
    return nextKeyTime < frameTime && frameInput.Held(key);
}

// Ctrl+C and Ctrl+V; the letters alone are no command.
bool CtrlKeyCommand(int key)
{
    return frameInput.Held(KEY_CTRL) && KeyCommand(key);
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
        // Adding 256 keeps the shift in 0..255 on a step back: (0 - 1 + 256) % 256 = 255.
        document.paletteShift = (document.paletteShift + step + 256) % 256;
    } else if (toneMode.on && (frameInput.Held(KEY_CTRL) || frameInput.Held(KEY_SHIFT)) && KeyCommand(KEY_B)) {
        // Brighter with Ctrl, darker with Shift; only the tone pass changes.
        const int32_t step = frameInput.Held(KEY_CTRL) ? 1 : -1;
        toneMode.brightness = std::clamp(toneMode.brightness + step, -ToneCurve::maxSteps, ToneCurve::maxSteps);
    } else if (KeyCommand(KEY_B)) {
        // Also reached by Ctrl+B or Shift+B outside tone mode, since the branch above needs tone
        // mode on.
        ResetScene();
        document.Generate(GEN_PALETTE);
        document.autoMode = 0;
        QueueSound(effectColors, 70);
    } else if (CtrlKeyCommand(KEY_C)) {
        windowRequests.push_back(WindowRequest::CopyCode);
    } else if (CtrlKeyCommand(KEY_V)) {
        windowRequests.push_back(WindowRequest::PasteCode);
    } else if (KeyCommand(KEY_V)) {
        // Only plain V gets here, because Ctrl+V was taken above.
        windowRequests.push_back(WindowRequest::ShowVariations);
    } else if (KeyCommand(KEY_T)) {
        toneMode.on = !toneMode.on;
        renderCursor = 0;
    } else if (KeyCommand(KEY_S)) {
        windowRequests.push_back(WindowRequest::SavePicture);
    } else if (KeyCommand(KEY_F)) {
        windowRequests.push_back(WindowRequest::SaveFavourite);
    } else if (KeyCommand(KEY_G)) {
        windowRequests.push_back(WindowRequest::ShowGallery);
    } else if (KeyCommand(KEY_BACKSPACE) || KeyCommand(KEY_LEFT)) {
        windowRequests.push_back(WindowRequest::HistoryBack);
    } else if (KeyCommand(KEY_RIGHT)) {
        windowRequests.push_back(WindowRequest::HistoryForward);
    } else {
        // With no command, nextKeyTime stays as it was.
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

    float mx = 0, my = 0;
    LogicalMousePosition(&mx, &my);
    ControlView(mx, my);

    if (RunKeyCommands()) {
        stepTimer = nullptr;
        // Cleared before returning so that it never points at the local timer once that is gone.
        return true;
    }

    // Timed apart from stepTimer, whose readings the growth's budget counts; a
    // generation begun here takes its beginning (the memory guard, the new array, the
    // old one given back) as part of its growth.
    const auto growStart = std::chrono::steady_clock::now();
    BeginGeneration();
    const PART_BUFFER* growing = SelectBuffer(NEXT);
    const int32_t madeBefore = growing->count;
    GrowStep();
    // Counted only when NEXT names the same buffer after GrowStep and it gained parts; e.g. 600
    // new parts with 3 transforms give a third figure of 200, and std::max keeps a zero count from
    // dividing.
    if (SelectBuffer(NEXT) == growing && growing->count > madeBefore)
        workRates.RecordGrowth(growing->count - madeBefore,
                               std::chrono::duration<double>(std::chrono::steady_clock::now() - growStart).count(),
                               (growing->count - madeBefore) / std::max(1, document.transformCount), growing->items);
    AutoFit();
    stepTimer = nullptr;

    // A dt equal to framePeriod moves frameTime on by exactly one frame.
    frameTime = frameTime + dt / framePeriod;
    return false;
}
