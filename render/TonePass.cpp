/*
 * Runs the tone pass in steps spread over frames, with all its state in the global tonePass.
 * ToneDue says whether a step is needed, ToneStepMs predicts what it costs, and ToneStep either
 * reads the float target's levels and chooses the curve, or draws one band of the curve into the
 * render target. A bandsDrawn equal to TonePass::bands means no pass is under way.
 * ToneTargetChanged marks both the shown picture and the levels as stale.
 */
#include "render/TonePass.h"

#include "state/App.h"
#include "fractal/PartBuffers.h"
#include "fractal/ToneMode.h"
#include "engine/ToneCurve.h"
#include "support/TIX.h"

TonePass tonePass;

namespace {

bool PassUnderWay()
{
    return tonePass.bandsDrawn < TonePass::bands;
}

// Milliseconds since the watch was started.
double Stop(TIX* watch)
{
    watch->Run(false);
    return watch->Elapsed(1);
}

} // namespace

HTARGET ToneTarget()
{
    // The target is made lazily at the logical size; if the engine gives 0, the next call tries
    // again.
    if (!toneTarget)
        toneTarget = engine->Target_CreateFloat(static_cast<int>(baseWidth), static_cast<int>(baseHeight));
    return toneTarget;
}

void ToneTargetChanged()
{
    tonePass.current = false;
    tonePass.levelsFresh = false;
}

bool ToneDue(bool cleared)
{
    if (!toneTarget)
        return false;
    if (cleared || PassUnderWay())
        return true;
    // A finished pass over the unchanged target at the same brightness needs nothing more.
    if (tonePass.current && tonePass.brightness == toneMode.brightness)
        return false;
    return renderCursor >= SelectBuffer(NEXT)->count || tonePass.framesSince >= TonePass::refreshFrames ||
           tonePass.brightness != toneMode.brightness;
}

bool ToneShown()
{
    return !toneMode.on || !toneTarget || (tonePass.current && tonePass.brightness == toneMode.brightness);
}

double ToneStepMs()
{
    // With no pass under way and stale levels, the next step reads the levels; otherwise it draws
    // a band.
    return PassUnderWay() || tonePass.levelsFresh ? tonePass.bandMs : tonePass.levelsMs;
}

bool ToneStep()
{
    if (!toneTarget)
        return false;
    TIX watch;
    watch.Reset();
    watch.Run(true);
    // Another brightness begins the pass again, with the levels it has.
    if (PassUnderWay() && tonePass.brightness != toneMode.brightness)
        tonePass.bandsDrawn = TonePass::bands;
    if (!PassUnderWay()) {
        const bool reading = !tonePass.levelsFresh;
        if (reading) {
            const int block = ToneCurve::PreviewBlock(static_cast<int>(baseWidth), static_cast<int>(baseHeight));
            int width = 0, height = 0;
            if (!engine->Target_ReadLevels(toneTarget, block, &tonePass.levels, &width, &height))
                return false;
            tonePass.levelsFresh = true;
        }
        tonePass.tone = ToneCurve::Choose(tonePass.levels.data(), tonePass.levels.size(), toneMode.brightness);
        tonePass.brightness = toneMode.brightness;
        tonePass.bandsDrawn = 0;
        // A step that read the levels stops there and draws nothing, so the reading and a band
        // never share one step's cost.
        if (reading) {
            tonePass.levelsMs = Stop(&watch);
            return false;
        }
    }
    const int width = static_cast<int>(baseWidth), height = static_cast<int>(baseHeight);
    // With height 960 and two bands, band 0 covers rows 0..480 and band 1 covers rows 480..960;
    // integer division keeps the bands adjacent and ends the last one exactly at height.
    const int top = height * tonePass.bandsDrawn / TonePass::bands;
    const int bottom = height * (tonePass.bandsDrawn + 1) / TonePass::bands;
    engine->Gfx_BeginScene(renderTarget);
    engine->Gfx_SetClipping(0, top, width, bottom - top);
    engine->Gfx_RenderTone(toneTarget, &tonePass.tone);
    engine->Gfx_EndScene();
    if (++tonePass.bandsDrawn == TonePass::bands) {
        // If the target changed during the pass, levelsFresh is false, so the finished pass does
        // not count as current.
        tonePass.current = tonePass.levelsFresh;
        tonePass.framesSince = 0;
    }
    tonePass.bandMs = Stop(&watch);
    return true;
}
