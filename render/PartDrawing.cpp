#include "render/PartDrawing.h"

#include "app/App.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "registry/KIVO_GRAPHICS.h"
#include "render/ColorRGBA.h"
#include "render/gfxSprite.h"
#include "support/TIX.h"

void DrawParts(TIX* watch)
{
    PART_BUFFER* next = SelectBuffer(NEXT);
    if (renderCursor >= next->count)
        return;
    const float partScale = static_cast<float>(document.partScale);
    const float zoom = static_cast<float>(document.zoom);
    // A part of scale s covers its picture's area times pixelArea * s * s pixels.
    const float pixelArea = partScale * partScale * zoom * zoom;
    // The palette as the engine takes colours, once per call instead of once per part.
    uint32_t colors[256];
    for (int i = 0; i < 256; ++i) {
        const PALETTE_ENTRY& entry = document.palette[i];
        colors[i] = ColorRGBA(static_cast<float>(entry.r) / 255.0f, static_cast<float>(entry.g) / 255.0f,
                              static_cast<float>(entry.b) / 255.0f, 1.0f)
                        .ToARGB();
    }
    int32_t partsLeft = partsPerWatchReading;
    float pixels = 0;
    while (renderCursor < next->count) {
        const PART& part = ItemAt(next, renderCursor);
        KIVO_GRAPHICS* picture = registry->GetGraphics(part.picture);
        if (picture) {
            gfxSprite* sprite = picture->sprite;
            sprite->SetColor(colors[static_cast<uint8_t>(part.color)], -1);
            sprite->RenderTransformed(part.x + registry->originX, part.y + registry->originY, part.angle,
                                      part.scale * partScale, 0);
            pixels += sprite->width * sprite->height * part.scale * part.scale * pixelArea;
        }
        ++renderCursor;
        if (!watch || renderCursor >= next->count)
            continue;
        if (--partsLeft > 0 && pixels < pixelsPerWatchReading)
            continue;
        partsLeft = partsPerWatchReading;
        pixels = 0;
        watch->Run(false);
        if (watch->Elapsed(1) > drawBudgetMs)
            break;
    }
}
