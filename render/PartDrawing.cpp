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
    const float partScale = static_cast<float>(document.partScale);
    while (renderCursor < next->count) {
        const PART& part = ItemAt(next, renderCursor);
        KIVO_GRAPHICS* picture = registry->GetGraphics(part.picture);
        if (picture) {
            const PALETTE_ENTRY& entry = document.palette[part.color];
            ColorRGBA color(static_cast<float>(entry.r) / 255.0f, static_cast<float>(entry.g) / 255.0f,
                            static_cast<float>(entry.b) / 255.0f, 1.0f);
            picture->sprite->SetColor(color.ToARGB(), -1);
            picture->sprite->RenderTransformed(part.x + registry->originX, part.y + registry->originY, part.angle,
                                               part.scale * partScale, 0);
        }
        ++renderCursor;
        if (renderCursor >= next->count || !watch)
            continue;
        watch->Run(false);
        if (watch->Elapsed(1) > drawBudgetMs)
            break;
    }
}
