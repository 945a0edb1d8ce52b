#include "render/Overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "state/App.h"
#include "fractal/FrameHandler.h"
#include "fractal/GenerationCost.h"
#include "fractal/GenerationStep.h"
#include "fractal/LineageExplorer.h"
#include "fractal/MemoryGuard.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "render/Notice.h"
#include "registry/KIVO.h"
#include "registry/KIVO_GRAPHICS.h"
#include "drawing/RectQuad.h"
#include "drawing/gfxFont.h"

std::string shownCode;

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
                             "F - Save as favourite\n"
                             "G - Gallery of saved pictures\n"
                             "S - Save picture\n"
                             "C+CTRL - Copy code\n"
                             "V+CTRL - Show copied code\n"
                             "Backspace/Left - Picture before\n"
                             "Right - Picture after\n"
                             "T - Tone mode\n"
                             "B+CTRL/SHIFT - Brighter/darker in tone mode\n"
                             "L/MouseMiddleButton - Lineage of a part (Esc ends)\n"
                             "V - Variations: click one to take it\n"
                             "MouseWheel+CTRL on variations - Bolder/smaller\n"
                             "Escape - Leave variations\n"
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

// Space between a text and the edge of the panel behind it, in window pixels.
constexpr float panelMargin = 8;

// The number of lines of a text.
int LineCount(const char* text)
{
    int lines = 1;
    for (const char* c = text; *c; ++c)
        lines += *c == '\n';
    return lines;
}

// The width of the widest line of a text.
float WidestLine(gfxFont* font, const char* text)
{
    float widest = 0;
    for (const char* line = text; line;) {
        widest = std::max(widest, font->GetStringWidth(line));
        line = std::strchr(line, '\n');
        line = line ? line + 1 : nullptr;
    }
    return widest;
}

// A dark translucent rectangle centred on x, from top down, that any picture behind
// it shows through dimmed: the text drawn on it reads on the brightest pictures.
void DrawPanel(float x, float top, float width, float height)
{
    const float left = std::trunc(x - width * 0.5f - panelMargin);
    const float right = std::trunc(x + width * 0.5f + panelMargin);
    gfxQuad quad =
        RectQuad(left, top - panelMargin, right, top + height + panelMargin, overlayPanelColor, 0, BLEND_ALPHA);
    engine->Gfx_RenderQuad(&quad);
}

// Draws a text centred on x with a one-pixel dark shadow above-left and below-right, at
// the font's size times `size`. The text is drawn as it stands: a per cent sign in a
// file name is no format.
void DrawShadowed(gfxFont* font, float x, float y, const char* text, uint32_t color, float size = 1.0f)
{
    font->SetScale(size);
    font->SetColor(0xFF000000);
    font->Render(x + 1, y + 1, 2, text);
    font->Render(x - 1, y - 1, 2, text);
    font->SetColor(color);
    font->Render(x, y, 2, text);
    font->SetScale(1.0f);
}

// Breaks a text into lines no wider than `width`: after a space where there is one,
// else after a slash (a long path), else anywhere.
std::string WrapToWidth(gfxFont* font, const std::string& text, float width)
{
    std::string out;
    std::string line;
    for (char c : text) {
        line += c;
        if (font->GetStringWidth(line.c_str()) <= width || line.size() == 1)
            continue;
        size_t cut = line.find_last_of(' ', line.size() - 2);
        if (cut == std::string::npos || cut == 0)
            cut = line.find_last_of('/', line.size() - 2);
        if (cut == std::string::npos || cut == 0)
            cut = line.size() - 2;
        out += line.substr(0, line[cut] == ' ' ? cut : cut + 1) + '\n';
        line = line.substr(cut + 1);
    }
    return out + line;
}

// Seconds as the user reads them.
std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, seconds < 10 ? "%.1f s" : "%.0f s", seconds);
    return text;
}

// The lineage explorer's line: the part found, and what is lit.
std::string LineageLine()
{
    if (lineageExplorer.Searching())
        return "Lineage: looking for the part under the pointer";
    const int32_t index = lineageExplorer.PickedPicture();
    const KIVO_GRAPHICS* picture = registry ? registry->GetGraphics(index) : nullptr;
    const PartRange lit = lineageExplorer.Lit();
    std::string text = "Part " + lineageExplorer.Picked().Text() + ", picture " +
                       (picture ? picture->name : std::to_string(index)) + ", colour " +
                       std::to_string(lineageExplorer.PickedColor());
    const int32_t parts = lit.end - lit.first;
    text +=
        "; lit: " + lineageExplorer.Shown().Text() + " (" + std::to_string(parts) + (parts == 1 ? " part)" : " parts)");
    return text;
}

} // namespace

std::string noPicturesText;

std::string NextGenerationLine(const GenerationCost& cost)
{
    return "Next generation: " + std::to_string(cost.parts) + " parts, " +
           ByteText(static_cast<double>(cost.residentBytes)) + ", grow " + SecondsText(cost.growSeconds) + ", draw " +
           SecondsText(cost.drawSeconds);
}

void FrameOverlays(ShownScreen* shown)
{
    shown->help = frameInput.Held(KEY_LBUTTON);
    shown->noPictures = registry && registry->GraphicsCount() == 0 && !noPicturesText.empty();

    PART_BUFFER* next = SelectBuffer(NEXT);
    if (frameInput.Held(KEY_TAB) || frameInput.Held(KEY_I) || next->capacity > renderCursor)
        infoUntil = frameTime + 5 * keyDelay;

    shown->partCount.clear();
    shown->nextGeneration.clear();
    if (infoUntil > frameTime) {
        char count[64];
        int capacity = PartCapacity(NEXT);
        bool atLimit = static_cast<int64_t>(next->capacity) * document.transformCount > maxItems;
        std::snprintf(count, sizeof count, atLimit ? "Number of parts: %ld (max items)" : "Number of parts: %ld",
                      static_cast<long>(capacity));
        shown->partCount = count;
        if (!shownCode.empty())
            shown->partCount += '\n' + shownCode;
        const GenerationCost cost = GenerationCost::OfNextGeneration();
        if (!atLimit && cost.parts > 0)
            shown->nextGeneration = NextGenerationLine(cost);
    }
    shown->lineage.clear();
    if (lineageExplorer.Showing() || lineageExplorer.Searching())
        shown->lineage = LineageLine();
    const char* notice = NoticeForThisFrame();
    shown->notice = notice ? std::optional<std::string>(notice) : std::nullopt;
}

void DrawOverlays(const ShownScreen& shown)
{
    // The overlays are drawn in window pixels at the fonts' own size, so that text stays
    // sharp in a window smaller than the logical screen; their places scale with it.
    const float scale = static_cast<float>(windowScale);
    const float x0 = static_cast<float>(baseWidth * 0.5) * scale;
    const float bottom = static_cast<float>(baseHeight) * scale;
    const float windowWidth = static_cast<float>(baseWidth) * scale;
    const float smallLine = smallFont->lineHeight;
    if (shown.help) {
        float helpY = 220 * scale;
        // The help's lines shrink only in a window too low for them at the font's size.
        const float fullHeight = static_cast<float>(LineCount(helpText)) * smallLine;
        // The title stands 40 pixels above the help, its panel's edge 8 above the title.
        const float highest = 40 + panelMargin;
        const float room = bottom - panelMargin - highest;
        const float size = fullHeight > room ? std::max(0.5f, room / fullHeight) : 1.0f;
        const float helpHeight = fullHeight * size;
        // In a small window the help moves up, as far as it must, to end above the bottom.
        const float overflow = helpY + helpHeight - (bottom - panelMargin);
        if (overflow > 0)
            helpY = std::max(highest, helpY - overflow);
        // The title keeps its distance from the help at any window size.
        const float titleY = helpY - 40;
        const float width = std::max(WidestLine(smallFont, helpText) * size, WidestLine(bigFont, productName));
        DrawPanel(x0, titleY, std::min(width, windowWidth - 2 * panelMargin), helpY + helpHeight - titleY);
        DrawShadowed(bigFont, x0, titleY, productName, 0xFFFFFF20);
        DrawShadowed(smallFont, x0, helpY, helpText, 0xFFFFFF20, size);
    }
    if (shown.noPictures) {
        const float y = bottom * 0.5f - 20;
        const char* text = noPicturesText.c_str();
        DrawPanel(x0, y, WidestLine(smallFont, text), static_cast<float>(LineCount(text)) * smallLine);
        DrawShadowed(smallFont, x0, y, text, 0xFFFFFFFF);
    }

    if (!shown.partCount.empty()) {
        // The count, and the code on the line after it.
        const size_t codeAt = shown.partCount.find('\n');
        std::string text = shown.partCount.substr(0, codeAt);
        if (codeAt != std::string::npos) {
            const std::string codeLine = shown.partCount.substr(codeAt + 1);
            std::string code = codeLine;
            // In a window too narrow for it the code breaks after the dash nearest its middle.
            if (smallFont->GetStringWidth(code.c_str()) > windowWidth - 16) {
                size_t dash = code.find('-', code.size() > 8 ? code.size() / 2 - 4 : 0);
                if (dash != std::string::npos)
                    code = codeLine.substr(0, dash + 1) + '\n' + codeLine.substr(dash + 1);
            }
            text += '\n' + code + '\n' + codeCopyHint;
        }
        if (!shown.nextGeneration.empty())
            text += '\n' + shown.nextGeneration;
        // One block: the font spaces its lines at any window scale.
        const float y = 50 * scale;
        DrawPanel(x0, y, WidestLine(smallFont, text.c_str()), static_cast<float>(LineCount(text.c_str())) * smallLine);
        DrawShadowed(smallFont, x0, y, text.c_str(), 0xFFFFFFFF);
    }
    if (!shown.lineage.empty()) {
        const std::string text = WrapToWidth(smallFont, shown.lineage, windowWidth - 4 * panelMargin);
        const float height = static_cast<float>(LineCount(text.c_str())) * smallLine;
        // Above the notice's line, growing upwards as the notice does.
        const float y = bottom - 100 * scale - (height - smallLine);
        DrawPanel(x0, y, WidestLine(smallFont, text.c_str()), height);
        DrawShadowed(smallFont, x0, y, text.c_str(), 0xFFFFFFFF);
    }
    if (shown.notice) {
        const std::string text = WrapToWidth(smallFont, *shown.notice, windowWidth - 4 * panelMargin);
        const float height = static_cast<float>(LineCount(text.c_str())) * smallLine;
        // The last line stays where a one-line notice stands; longer ones grow upwards.
        const float y = bottom - 60 * scale - (height - smallLine);
        DrawPanel(x0, y, WidestLine(smallFont, text.c_str()), height);
        DrawShadowed(smallFont, x0, y, text.c_str(), 0xFFFFFFFF);
    }
}
