#include "render/Overlays.h"

#include <cstdio>

#include "app/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "render/gfxFont.h"

// Passed to the fonts as a format: it must hold no per cent sign.
const char* const helpText = "Vornaly - grown by its makers from a handful of small pictures\n"
                             "\n"
                             "\n"
                             "_____ Control _____\n"
                             "N - New screen\n"
                             "B - New colors\n"
                             "MouseWheel - Zoom screen\n"
                             "MouseRightButton+Move - Position\n"
                             "MouseWheel+CTRL - Zoom parts\n"
                             "Tab - Next iteration\n"
                             "A - Auto mode on\n"
                             "I - Info\n"
                             "X - Exits application\n"
                             "\n"
                             "\n"
                             "Thank you for\n"
                             "\n"
                             "SDL2 and OpenGL - window, input and graphics\n"
                             "SDL2_mixer - sound\n"
                             "SoX - the synthesised sounds\n"
                             "The Vornaly team - theme, development and design\n"
                             "\n"
                             "Vornaly 2026";

namespace {

constexpr int maxParts = 16777216;

// Draws a text centred on x with a one-pixel dark shadow above-left and below-right.
void DrawShadowed(gfxFont* font, float x, float y, const char* text, uint32_t color)
{
    font->SetScale(1.0f);
    font->SetColor(0xFF000000);
    font->RenderFormatted(x + 1, y + 1, 2, text);
    font->RenderFormatted(x - 1, y - 1, 2, text);
    font->SetColor(color);
    font->RenderFormatted(x, y, 2, text);
}

} // namespace

void DrawOverlays()
{
    const float x0 = static_cast<float>(baseWidth * 0.5);
    if (frameInput.Held(KEY_LBUTTON)) {
        DrawShadowed(bigFont, x0, 180, productName, 0xFFFFFF20);
        DrawShadowed(smallFont, x0, 220, helpText, 0xFFFFFF20);
    }

    PART_BUFFER* next = SelectBuffer(NEXT);
    if (frameInput.Held(KEY_TAB) || frameInput.Held(KEY_I) || next->capacity > renderCursor)
        infoUntil = frameTime + 5 * keyDelay;

    if (infoUntil > frameTime) {
        char text[64];
        int capacity = PartCapacity(NEXT);
        bool atLimit = static_cast<int64_t>(next->capacity) * document.transformCount > maxParts;
        std::snprintf(text, sizeof text, atLimit ? "Number of parts: %ld (max items)" : "Number of parts: %ld",
                      static_cast<long>(capacity));
        DrawShadowed(smallFont, x0, 50, text, 0xFFFFFFFF);
    }
}
