#include "render/RenderFrame.h"

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/ViewControl.h"
#include "render/Overlays.h"
#include "render/PartDrawing.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"

float dragAnchorX = 0.0f;
float dragAnchorY = 0.0f;

bool RenderFrame()
{
    TIX watch;
    // Whole target units, as the frame handler hands them to the view.
    float mouseX = 0, mouseY = 0;
    LogicalMousePosition(&mouseX, &mouseY);
    watch.Reset();
    watch.Run(true);

    targetSprite->SetTexture(engine->Target_GetTexture(renderTarget));

    const int clipWidth = static_cast<int>(baseWidth);
    const int clipHeight = static_cast<int>(baseHeight);
    const float zoom = static_cast<float>(document.zoom);
    engine->Gfx_BeginScene(renderTarget);
    engine->Gfx_SetTransform(0, 0, 0, 0, 0, zoom, zoom);
    if (renderCursor <= 0)
        engine->Gfx_Clear(0);
    engine->Gfx_SetClipping(0, 0, clipWidth, clipHeight);
    if (!frameInput.Held(KEY_RBUTTON))
        DrawParts(&watch, zoom);
    engine->Gfx_EndScene();

    engine->Gfx_BeginScene(0);
    // The screen holds the logical screen at window scale; a 960 x 960 window needs none.
    if (windowScale != 1.0)
        engine->Gfx_SetTransform(0, 0, 0, 0, 0, static_cast<float>(windowScale), static_cast<float>(windowScale));
    engine->Gfx_Clear(0);
    engine->Gfx_SetClipping(0, 0, clipWidth, clipHeight);
    float shownX = 0, shownY = 0;
    if (dragging) {
        shownX = static_cast<float>(lastMouseX) - dragAnchorX;
        shownY = static_cast<float>(lastMouseY) - dragAnchorY;
    } else {
        dragAnchorX = mouseX;
        dragAnchorY = mouseY;
    }
    // At window scale 1 the screen shows the target pixel for pixel, over a cleared
    // screen: a copy gives the same pixels as drawing it blended, for less work.
    if (windowScale == 1.0)
        engine->Gfx_CopyTarget(renderTarget, static_cast<int>(shownX), static_cast<int>(shownY));
    else
        targetSprite->Render(shownX, shownY);
    if (windowScale != 1.0)
        engine->Gfx_SetTransform(0, 0, 0, 0, 0, 1.0f, 1.0f);
    DrawOverlays();
    engine->Gfx_EndScene();
    return false;
}
