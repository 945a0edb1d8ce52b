#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "render/GridImage.h"

class gfxFont;

// A 3 x 3 grid of images shown over the picture, each cell with a one-line label under
// it, and a caption line above the grid (page controls, a count: whatever its owner
// says). Its owner begins a set of cells (a page of a gallery, a round of variations);
// each cell shows a placeholder until its image arrives. Images arrive from any thread
// through Deliver and show from the frame that takes them (TakeDeliveries, on the frame
// thread, which also makes their textures through the engine); deliveries for a set
// that has since been replaced are dropped. The grid knows nothing of where its images
// come from: a click is only hit-tested to a cell (CellAt).
class ImageGrid {
public:
    static constexpr int columns = 3;
    static constexpr int rows = 3;
    static constexpr int cellCount = columns * rows;

    // Where a cell stands on the screen, in window pixels.
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool Contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    };

    enum class CellState {
        // Not part of the set: nothing is drawn there.
        Unused,
        // Part of the set, its image not yet arrived: a placeholder is drawn.
        Waiting,
        // Its image arrived (an empty image: the cell shows only its label).
        Shown,
    };

    // How the grid covers the window. Pages stand apart under a caption line; thirds are
    // the window's thirds edge to edge, each image above its label, without a caption.
    enum class Cover { pages, thirds };

    explicit ImageGrid(Cover covering = Cover::pages) : cover(covering) {}
    ImageGrid(const ImageGrid&) = delete;
    ImageGrid& operator=(const ImageGrid&) = delete;

    // Begins a new set: cells 0 .. cellsInUse - 1 wait for their images, the others are
    // unused; every label is cleared. The label of `markedCell` (none when -1) is drawn in the
    // caption's colour: the cell the others are measured against. Returns the ticket that
    // deliveries for this set carry. The textures of the set before are freed by the
    // second TakeDeliveries after (a texture the last frame drew is not deleted under a
    // software GL still drawing it).
    uint64_t Begin(int cellsInUse, int markedCell = -1);
    // The ticket of the set under way.
    uint64_t Ticket() const { return ticket.load(); }

    // Any thread: the image and label of a cell of the set `ticket`. Dropped when
    // another set began since, or for a cell outside the grid.
    void Deliver(uint64_t setTicket, int cell, GridImage image, std::string label);

    // Frame thread, with the engine that draws: frees the textures of cells left behind
    // two calls ago, and takes at most `limit` of the images delivered (the oldest first), each made a
    // texture. True when what the grid shows changed.
    bool TakeDeliveries(Engine& engine, int limit);
    // Frame thread: frees every texture; the cells stay as they are, without images.
    void FreeTextures(Engine& engine);

    // Frame thread: the label of a cell of the set under way, shown while it waits too;
    // its delivery brings the label it shows then.
    void SetLabel(int cell, const std::string& text);

    CellState State(int cell) const;
    const std::string& Label(int cell) const;
    // The cell whose label is drawn in the caption's colour, or -1.
    int Marked() const { return marked; }
    // The texture of a shown cell's image, or 0.
    HTEXTURE Texture(int cell) const;
    // Some cell in use still waits for its image.
    bool Waiting() const;

    // The line above the grid; empty for none.
    void SetCaption(const std::string& text);
    const std::string& Caption() const { return caption; }

    // Changes whenever what the grid shows changes: two frames with the same version
    // draw the same grid.
    uint64_t Version() const { return version; }

    Cover Covering() const { return cover; }
    // Places the grid in the rectangle (x, y, width, height) of the screen, in window
    // pixels: the caption's line on top (pages), the cells below it, each with room for
    // its label under its image; `lineHeight` is the height of a line of the labels' font.
    void Layout(float x, float y, float width, float height, float lineHeight);
    Rect CellRect(int cell) const;
    // Where the cell's image is drawn: its image's shape, as large as the cell's room
    // above the label allows, centred there. The whole room while it waits.
    Rect ImageRect(int cell) const;
    // The cell in use at (x, y) in window pixels, or -1: between cells, outside the
    // grid, an unused cell, or before the first Layout.
    int CellAt(float x, float y) const;

    // Draws the grid as laid out: each cell's image (or placeholder) and label, and the
    // caption; nothing between them, so that it stands on whatever the screen holds
    // (the window clears it black).
    void Draw(Engine& engine, gfxFont& font) const;

private:
    struct Cell {
        CellState state = CellState::Unused;
        std::string label;
        HTEXTURE texture = 0;
        int imageWidth = 0;
        int imageHeight = 0;
    };
    struct Delivery {
        uint64_t ticket;
        int cell;
        GridImage image;
        std::string label;
    };

    // The space between cells and around them, in window pixels.
    float Gap() const;

    const Cover cover;
    std::array<Cell, cellCount> cells{};
    int marked = -1;
    std::string caption;
    uint64_t version = 1;
    std::atomic<uint64_t> ticket{0};
    // Textures of sets left behind, with the TakeDeliveries calls they have waited.
    std::vector<std::pair<HTEXTURE, int>> toFree;

    mutable std::mutex inboxLock;
    std::vector<Delivery> inbox;

    bool laidOut = false;
    Rect area;
    float captionHeight = 0;
    float labelHeight = 0;
};
