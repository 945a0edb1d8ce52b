#include "render/Overlays.h"

#include <algorithm>
#include <cstdio>

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "render/Notice.h"
#include "registry/KIVO.h"
#include "drawing/gfxFont.h"

std::string shownCode;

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

// Where the code line sits under the part count.
constexpr float codeLineGap = 20;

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

// Height of the help text in the small font.
float HelpTextHeight()
{
    int lines = 1;
    for (const char* c = helpText; *c; ++c)
        lines += *c == '\n';
    return static_cast<float>(lines) * smallFont->lineHeight;
}

} // namespace

std::string noPicturesText;

void DrawOverlays()
{
    // The overlays are drawn in window pixels at the fonts' own size, so that text stays
    // sharp in a window smaller than the logical screen; their places scale with it.
    const float scale = static_cast<float>(windowScale);
    const float x0 = static_cast<float>(baseWidth * 0.5) * scale;
    const float bottom = static_cast<float>(baseHeight) * scale;
    if (frameInput.Held(KEY_LBUTTON)) {
        float helpY = 220 * scale;
        // In a small window the help moves up, as far as it must, to end above the bottom.
        const float overflow = helpY + HelpTextHeight() - (bottom - 8);
        if (overflow > 0)
            helpY = std::max(40.0f, helpY - overflow);
        // The title keeps its distance from the help at any window size.
        DrawShadowed(bigFont, x0, helpY - 40, productName, 0xFFFFFF20);
        DrawShadowed(smallFont, x0, helpY, helpText, 0xFFFFFF20);
    }
    if (registry && registry->GraphicsCount() == 0 && !noPicturesText.empty())
        DrawShadowed(smallFont, x0, bottom * 0.5f - 20, noPicturesText.c_str(), 0xFFFFFFFF);

    PART_BUFFER* next = SelectBuffer(NEXT);
    if (frameInput.Held(KEY_TAB) || frameInput.Held(KEY_I) || next->capacity > renderCursor)
        infoUntil = frameTime + 5 * keyDelay;

    if (infoUntil > frameTime) {
        char text[64];
        int capacity = PartCapacity(NEXT);
        bool atLimit = static_cast<int64_t>(next->capacity) * document.transformCount > maxItems;
        std::snprintf(text, sizeof text, atLimit ? "Number of parts: %ld (max items)" : "Number of parts: %ld",
                      static_cast<long>(capacity));
        DrawShadowed(smallFont, x0, 50 * scale, text, 0xFFFFFFFF);
        if (!shownCode.empty()) {
            std::string code = shownCode;
            // In a window too narrow for it the code breaks after the dash nearest its middle.
            if (smallFont->GetStringWidth(code.c_str()) > static_cast<float>(baseWidth) * scale - 16) {
                size_t dash = code.find('-', code.size() > 8 ? code.size() / 2 - 4 : 0);
                if (dash != std::string::npos)
                    code = shownCode.substr(0, dash + 1) + '\n' + shownCode.substr(dash + 1);
            }
            DrawShadowed(smallFont, x0, (50 + codeLineGap) * scale, code.c_str(), 0xFFFFFFFF);
        }
    }
    if (const char* notice = NoticeForThisFrame())
        DrawShadowed(smallFont, x0, bottom - 60 * scale, notice, 0xFFFFFFFF);
}
