#include "render/TonePass.h"

#include <vector>

#include "state/App.h"
#include "fractal/PartBuffers.h"
#include "fractal/ToneMode.h"
#include "engine/ToneCurve.h"
#include "support/TIX.h"

TonePass tonePass;

HTARGET ToneTarget()
{
    if (!toneTarget)
        toneTarget = engine->Target_CreateFloat(static_cast<int>(baseWidth), static_cast<int>(baseHeight));
    return toneTarget;
}

bool ToneDue(bool cleared)
{
    if (!toneTarget)
        return false;
    if (cleared)
        return true;
    if (tonePass.current && tonePass.brightness == toneMode.brightness)
        return false;
    return renderCursor >= SelectBuffer(NEXT)->count || tonePass.framesSince >= TonePass::refreshFrames ||
           tonePass.brightness != toneMode.brightness;
}

bool ToneShown()
{
    return !toneMode.on || !toneTarget || (tonePass.current && tonePass.brightness == toneMode.brightness);
}

void ShowTone()
{
    if (!toneTarget)
        return;
    TIX watch;
    watch.Reset();
    watch.Run(true);
    const int block = ToneCurve::PreviewBlock(static_cast<int>(baseWidth), static_cast<int>(baseHeight));
    static std::vector<float> levels;
    int width = 0, height = 0;
    if (!engine->Target_ReadLevels(toneTarget, block, &levels, &width, &height))
        return;
    tonePass.tone = ToneCurve::Choose(levels.data(), levels.size(), toneMode.brightness);
    tonePass.brightness = toneMode.brightness;
    tonePass.current = true;
    tonePass.framesSince = 0;
    engine->Gfx_BeginScene(renderTarget);
    engine->Gfx_RenderTone(toneTarget, &tonePass.tone);
    engine->Gfx_EndScene();
    watch.Run(false);
    tonePass.costMs = watch.Elapsed(1);
}
