/*
 * Builds and tears down the program's global world. ResetProgram frees the target sprite, the
 * fonts, the registry and the render targets, puts back each part's globals, releases the engine,
 * and resets the app globals last. A ProgramWorld runs it both when built and when destroyed, so
 * each world starts and ends with the globals reset.
 */
#include "app/ProgramWorld.h"

#include "state/App.h"
#include "app/ResourceLoading.h"
#include "app/WindowCommands.h"
#include "fractal/FractalReset.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "render/Overlays.h"
#include "render/RenderFrame.h"
#include "render/TonePass.h"
#include "drawing/gfxFont.h"
#include "drawing/gfxSprite.h"
#include "support/GlobalReset.h"

namespace {

// The globals of the loaded pictures and of the renderer that no library's own reset
// puts back.
const GlobalReset programGlobals(loadedPictures, shownCode, dragAnchorX, dragAnchorY, noPicturesText, tonePass);

} // namespace

void ResetProgram()
{
    delete targetSprite;
    targetSprite = nullptr;
    delete bigFont;
    delete smallFont;
    bigFont = smallFont = nullptr;
    delete registry;
    registry = nullptr;
    // The targets are freed through the engine, so this comes before the engine's Release below.
    if (engine && renderTarget)
        engine->Target_Free(renderTarget);
    if (engine && toneTarget)
        engine->Target_Free(toneTarget);

    ResetFractalGlobals();
    programGlobals();
    ResetWindowCommands();
    ClearNotice();
    ResetRenderFrame();

    if (engine)
        engine->Release();
    ResetAppGlobals();
}

ProgramWorld::ProgramWorld(int width, int height)
{
    // Runs before a new engine is made, so a world built while another's globals are still set
    // frees those first.
    ResetProgram();
    engine = gfxCreate(GFX_VERSION);
    baseWidth = width;
    baseHeight = height;
    registry = new KIVO();
    registry->reducedRemoval = true;
}

ProgramWorld::~ProgramWorld()
{
    ResetProgram();
}

bool ProgramWorld::CreateTarget()
{
    renderTarget = engine ? engine->Target_Create(static_cast<int>(baseWidth), static_cast<int>(baseHeight), false) : 0;
    // Without an engine no target is made and false comes back; the sprite is built only over a
    // target that exists.
    if (!renderTarget)
        return false;
    targetSprite = new gfxSprite(engine->Target_GetTexture(renderTarget), 0, 0, static_cast<float>(baseWidth),
                                 static_cast<float>(baseHeight));
    return true;
}
