/*
 * Keeps the 3 x 3 grid's cells, their textures and an inbox of images that other threads deliver,
 * and lays out and draws them. Begin starts a set under a new ticket, and Deliver queues images
 * for that ticket under inboxLock. TakeDeliveries, on the frame thread, moves them out of the
 * inbox and makes each a texture. Textures of replaced sets wait in toFree for two TakeDeliveries
 * calls. Every change to what is shown bumps version, and nothing is placed or drawn before the
 * first Layout.
 */
#include "render/ImageGrid.h"

#include <algorithm>
#include <cmath>

#include "drawing/RectQuad.h"
#include "drawing/gfxFont.h"

namespace {

// Space between the cells of pages, and between an image and its label, in window pixels.
constexpr float pageGap = 8;

// The placeholder's grey, and the texts' colours.
constexpr uint32_t placeholderColor = 0xFF303030;
constexpr uint32_t labelColor = 0xFFFFFFFF;
constexpr uint32_t captionColor = 0xFFFFFF20;

void DrawRect(Engine& engine, const ImageGrid::Rect& rect, uint32_t color, HTEXTURE texture)
{
    gfxQuad quad = RectQuad(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, color, texture, BLEND_ALPHA);
    engine.Gfx_RenderQuad(&quad);
}

// The text cut to `width` at the font's size, with "..." where it was cut.
std::string FitToWidth(gfxFont& font, const std::string& text, float width)
{
    // The cut shrinks one byte at a time until it fits with "..." after it; if even "..." is too
    // wide, the cut empties and "..." alone is returned.
    if (font.GetStringWidth(text.c_str()) <= width)
        return text;
    std::string cut = text;
    while (!cut.empty() && font.GetStringWidth((cut + "...").c_str()) > width)
        cut.pop_back();
    return cut + "...";
}

// The first line of a text: a label or caption is one line.
std::string FirstLine(const std::string& text)
{
    // With no newline, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

} // namespace

float ImageGrid::Gap() const
{
    // Thirds have no gap, so their cells meet edge to edge.
    return cover == Cover::pages ? pageGap : 0;
}

uint64_t ImageGrid::Begin(int cellsInUse, int markedCell)
{
    marked = markedCell;
    // The new ticket is stored under inboxLock together with the clear. A Deliver checking under
    // the same lock either queued before the clear and is wiped, or sees the new ticket and is
    // refused.
    const uint64_t next = ticket.load() + 1;
    {
        std::lock_guard<std::mutex> hold(inboxLock);
        ticket.store(next);
        inbox.clear();
    }
    for (int i = 0; i < cellCount; ++i) {
        Cell& cell = cells[static_cast<size_t>(i)];
        // The last frame may still be drawing this texture, so it joins toFree with zero calls
        // waited instead of being freed here.
        if (cell.texture)
            toFree.emplace_back(cell.texture, 0);
        cell = Cell{};
        cell.state = i < cellsInUse ? CellState::Waiting : CellState::Unused;
    }
    ++version;
    return next;
}

void ImageGrid::Deliver(uint64_t setTicket, int cell, GridImage image, std::string label)
{
    if (cell < 0 || cell >= cellCount)
        return;
    std::lock_guard<std::mutex> hold(inboxLock);
    if (setTicket != ticket.load())
        return;
    inbox.push_back(Delivery{setTicket, cell, std::move(image), FirstLine(label)});
}

bool ImageGrid::TakeDeliveries(Engine& engine, int limit)
{
    // Entries added by a Begin reach 2 on the second call after it, and only then are freed and
    // removed.
    for (auto& [texture, waited] : toFree)
        if (++waited >= 2)
            engine.Texture_Free(texture);
    std::erase_if(toFree, [](const std::pair<HTEXTURE, int>& entry) { return entry.second >= 2; });
    std::vector<Delivery> taken;
    {
        std::lock_guard<std::mutex> hold(inboxLock);
        // A negative limit takes nothing. Textures are made after the lock is released, so Deliver
        // never waits on the engine.
        const size_t count = std::min(inbox.size(), static_cast<size_t>(std::max(0, limit)));
        taken.assign(std::make_move_iterator(inbox.begin()),
                     std::make_move_iterator(inbox.begin() + static_cast<std::ptrdiff_t>(count)));
        inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(count));
    }
    bool changed = false;
    for (Delivery& delivery : taken) {
        // A set begun on this thread since the delivery was queued cleared the inbox.
        if (delivery.ticket != ticket.load())
            continue;
        Cell& cell = cells[static_cast<size_t>(delivery.cell)];
        if (cell.texture)
            engine.Texture_Free(cell.texture);
        cell.texture = 0;
        cell.imageWidth = 0;
        cell.imageHeight = 0;
        // An empty image leaves the cell Shown with no texture and zero size: only its label is
        // drawn, and ImageRect gives the whole room.
        if (!delivery.image.Empty()) {
            cell.texture =
                engine.Texture_Create(delivery.image.rgba.data(), delivery.image.width, delivery.image.height);
            cell.imageWidth = delivery.image.width;
            cell.imageHeight = delivery.image.height;
        }
        cell.label = std::move(delivery.label);
        cell.state = CellState::Shown;
        changed = true;
    }
    if (changed)
        ++version;
    return changed;
}

void ImageGrid::FreeTextures(Engine& engine)
{
    for (const auto& entry : toFree)
        engine.Texture_Free(entry.first);
    toFree.clear();
    for (Cell& cell : cells) {
        if (cell.texture)
            engine.Texture_Free(cell.texture);
        cell.texture = 0;
    }
    ++version;
}

void ImageGrid::SetLabel(int cell, const std::string& text)
{
    // An unchanged label returns early, so version moves only when what is drawn does.
    if (cell < 0 || cell >= cellCount || cells[static_cast<size_t>(cell)].label == FirstLine(text))
        return;
    cells[static_cast<size_t>(cell)].label = FirstLine(text);
    ++version;
}

ImageGrid::CellState ImageGrid::State(int cell) const
{
    return cell >= 0 && cell < cellCount ? cells[static_cast<size_t>(cell)].state : CellState::Unused;
}

const std::string& ImageGrid::Label(int cell) const
{
    static const std::string none;
    return cell >= 0 && cell < cellCount ? cells[static_cast<size_t>(cell)].label : none;
}

HTEXTURE ImageGrid::Texture(int cell) const
{
    return cell >= 0 && cell < cellCount ? cells[static_cast<size_t>(cell)].texture : 0;
}

bool ImageGrid::Waiting() const
{
    return std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return c.state == CellState::Waiting; });
}

void ImageGrid::SetCaption(const std::string& text)
{
    const std::string line = FirstLine(text);
    if (line == caption)
        return;
    caption = line;
    ++version;
}

void ImageGrid::Layout(float x, float y, float width, float height, float lineHeight)
{
    const Rect now{x, y, width, height};
    // Called every frame; version moves only when the area or line height really changed.
    if (laidOut && now.x == area.x && now.y == area.y && now.width == area.width && now.height == area.height &&
        lineHeight == labelHeight)
        return;
    laidOut = true;
    area = now;
    labelHeight = lineHeight;
    // Pages keep one line plus a gap above the cells for the caption; thirds keep none.
    captionHeight = cover == Cover::pages ? lineHeight + Gap() : 0;
    ++version;
}

ImageGrid::Rect ImageGrid::CellRect(int cell) const
{
    if (!laidOut || cell < 0 || cell >= cellCount)
        return {};
    const float gap = Gap();
    // For a 600 x 600 area at (0, 0) in pages with a 20-pixel line, captionHeight is 28. Then
    // cellWidth = (600 - 32) / 3 = 189.33 and cellHeight = (600 - 28 - 32) / 3 = 180. Cell 4
    // (column 1, row 1) starts at floor(8 + 197.33) = 205 across and 28 + 8 + 188 = 224 down.
    const float cellWidth = (area.width - gap * (columns + 1)) / columns;
    const float cellHeight = (area.height - captionHeight - gap * (rows + 1)) / rows;
    const int column = cell % columns;
    const int row = cell / columns;
    return {std::floor(area.x + gap + static_cast<float>(column) * (cellWidth + gap)),
            std::floor(area.y + captionHeight + gap + static_cast<float>(row) * (cellHeight + gap)),
            std::floor(cellWidth), std::floor(cellHeight)};
}

ImageGrid::Rect ImageGrid::ImageRect(int cell) const
{
    const Rect room = [&] {
        Rect r = CellRect(cell);
        // The room above the label: the label's line and half a gap come off the cell's bottom,
        // never below zero.
        r.height = std::max(0.0f, r.height - labelHeight - Gap() / 2);
        return r;
    }();
    const Cell* c = cell >= 0 && cell < cellCount ? &cells[static_cast<size_t>(cell)] : nullptr;
    if (!c || c->imageWidth < 1 || c->imageHeight < 1 || room.width <= 0 || room.height <= 0)
        return room;
    // A 400 x 200 image in a 189 x 150 room gets scale min(0.4725, 0.75) = 0.4725, giving 189 x
    // 94, placed (150 - 94) / 2 = 28 pixels down.
    const float scale =
        std::min(room.width / static_cast<float>(c->imageWidth), room.height / static_cast<float>(c->imageHeight));
    const float w = std::floor(static_cast<float>(c->imageWidth) * scale);
    const float h = std::floor(static_cast<float>(c->imageHeight) * scale);
    return {std::floor(room.x + (room.width - w) / 2), std::floor(room.y + (room.height - h) / 2), w, h};
}

int ImageGrid::CellAt(float x, float y) const
{
    for (int i = 0; i < cellCount; ++i)
        if (cells[static_cast<size_t>(i)].state != CellState::Unused && CellRect(i).Contains(x, y))
            return i;
    return -1;
}

void ImageGrid::Draw(Engine& engine, gfxFont& font) const
{
    if (!laidOut)
        return;
    for (int i = 0; i < cellCount; ++i) {
        const Cell& cell = cells[static_cast<size_t>(i)];
        if (cell.state == CellState::Unused)
            continue;
        const Rect image = ImageRect(i);
        if (cell.state == CellState::Waiting)
            DrawRect(engine, image, placeholderColor, 0);
        else if (cell.texture)
            DrawRect(engine, image, 0xFFFFFFFF, cell.texture);
        const Rect whole = CellRect(i);
        // A waiting cell with no label shows "..." under its placeholder.
        const std::string label = cell.state == CellState::Waiting && cell.label.empty() ? "..." : cell.label;
        if (!label.empty()) {
            font.SetColor(i == marked ? captionColor : labelColor);
            // The label's line sits labelHeight above the cell's bottom, cut to the cell's width.
            font.Render(whole.x + whole.width / 2, whole.y + whole.height - labelHeight, 2,
                        FitToWidth(font, label, whole.width).c_str());
        }
    }
    if (!caption.empty()) {
        font.SetColor(captionColor);
        font.Render(area.x + area.width / 2, area.y + Gap(), 2,
                    FitToWidth(font, caption, area.width - 2 * Gap()).c_str());
    }
}
