/*
 * Draws the parts of the NEXT buffer offscreen with the program's own engine and saves them as a
 * PNG. DrawToPng starts the engine, makes a fresh registry, loads the graphics and fits the view
 * with FitView. It then draws only the parts into a render target, reads it back and writes it
 * out, and frees the target, fonts and registry before shutting the engine down. FitView needs the
 * registry in place and baseWidth and baseHeight set, because it derives the registry's origin
 * from them.
 */
#include "tools/compose/PictureRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <stb/stb_image_write.h>

#include "app/App.h"
#include "app/ResourceLoading.h"
#include "fractal/PartBuffers.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "render/PartDrawing.h"
#include "render/gfxFont.h"

namespace {

// Changes the buffer in place, making every alpha byte 255 so the saved PNG is opaque;
// stbi_write_png returns zero on failure.
bool WritePng(const std::string& path, int width, int height, std::vector<uint8_t>& rgba)
{
    // The target holds colours weighted by their alpha: over black they stand as they are.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

} // namespace

void PictureRenderer::FitView(int width, int height)
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    CorrectPartScale();
    double spanX = std::fabs(static_cast<double>(next->maxX) - next->minX);
    double spanY = std::fabs(static_cast<double>(next->maxY) - next->minY);
    // Example: minX -100 and maxX 300 give spanX 400 and panX -100, which centres the box. A zero
    // span keeps zoom 1.0 on that axis, and the smaller of the two zooms wins so both axes fit.
    double zoomX = spanX > 0 ? (width - fitMargin) / spanX : 1.0;
    double zoomY = spanY > 0 ? (height - fitMargin) / spanY : 1.0;
    // The floor of 1e-6 keeps the zoom positive, since the origin below divides by it.
    document.zoom = std::max(1e-6, std::min(zoomX, zoomY));
    document.panX = -(static_cast<double>(next->minX) + next->maxX) * 0.5;
    document.panY = -(static_cast<double>(next->minY) + next->maxY) * 0.5;
    // With baseWidth 960, zoom 2 and panX -100, the origin x is 960 * 0.5 / 2 - 100 = 140.
    registry->originX = static_cast<float>(baseWidth * 0.5 / document.zoom + document.panX);
    registry->originY = static_cast<float>(baseHeight * 0.5 / document.zoom + document.panY);
}

bool PictureRenderer::DrawToPng(const std::string& path, int width, int height, std::string* error)
{
    // The last argument 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine = gfxCreate(GFX_VERSION);
    if (!engine) {
        *error = "no engine to draw with";
        return false;
    }
    // These are set before FitView, which reads them to place the registry origin.
    baseWidth = width;
    baseHeight = height;
    windowScale = 1.0;
    engine->System_SetState(STATE_TITLE, "vornaly-render");
    engine->System_SetState(STATE_WINDOWED, true);
    engine->System_SetState(STATE_SCREENWIDTH, width);
    engine->System_SetState(STATE_SCREENHEIGHT, height);
    bool drawn = false;
    if (!engine->System_Initiate()) {
        *error = std::string("the engine did not start: ") + engine->System_GetErrorMessage();
    } else {
        registry = new KIVO();
        registry->reducedRemoval = true;
        engine->Resource_AttachPack("Graphics.paq");
        // A true result from LoadGraphics counts as failure.
        if (LoadGraphics()) {
            *error = "can't load the pictures of pix/";
        } else {
            renderTarget = engine->Target_Create(width, height, false);
            FitView(width, height);
            renderCursor = 0;
            const float zoom = static_cast<float>(document.zoom);
            // Only the parts: no overlays and no window scene.
            if (renderTarget && engine->Gfx_BeginScene(renderTarget)) {
                engine->Gfx_SetTransform(0, 0, 0, 0, 0, zoom, zoom);
                engine->Gfx_Clear(0);
                engine->Gfx_SetClipping(0, 0, width, height);
                DrawParts(nullptr);
                engine->Gfx_EndScene();
            }

            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            if (!renderTarget)
                *error = "can't create a " + std::to_string(width) + "x" + std::to_string(height) + " render target";
            else if (!engine->Target_ReadPixels(renderTarget, &rgba, &w, &h))
                *error = "can't read the picture back";
            else if (!WritePng(path, w, h, rgba))
                *error = "can't write '" + path + "'";
            else
                drawn = true;
            // The target is freed whenever it was created and is then reset to 0.
            if (renderTarget)
                engine->Target_Free(renderTarget);
            renderTarget = 0;
        }
        // The fonts and the registry are deleted and their globals nulled, so no dangling pointer
        // outlives drawing.
        delete bigFont;
        delete smallFont;
        bigFont = smallFont = nullptr;
        delete registry;
        registry = nullptr;
    }
    // Reached whether or not starting succeeded; drawn stays false unless every step passed, with
    // error holding the failure's message.
    engine->System_Shutdown();
    engine->Release();
    engine = nullptr;
    return drawn;
}
