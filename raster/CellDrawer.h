#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fractal/CompositionGenome.h"

// Draws a composition and its variations as small square cells on the processor, on
// worker threads, for a grid of variations: each cell is grown from its genome to the
// deepest generation of at most a parts limit, framed to fill the cell (the view that
// auto mode settles on) and drawn by a PartRasterizer of its own thread. Requests never
// wait for drawing; finished cells are polled, in the order they finish.
//
// Index -1 of a request is the parent itself, labelled "current"; index 0 and up is
// MakeVariation(parent, strength, index, pictureCount).
class CellDrawer {
public:
    // The parts a cell grows to by default: enough for the shape, quick to draw.
    static constexpr int32_t defaultPartsLimit = 1 << 18;
    // Pixels on each side of a cell left clear of the picture's parts' positions.
    static constexpr double marginShare = 0.06;

    struct Cell {
        int32_t index = 0;
        // Which request made it: cells of a request since replaced are never given.
        uint64_t request = 0;
        CompositionGenome genome;
        std::string label;
        int32_t parts = 0;
        int32_t generation = 0;
        int width = 0;
        int height = 0;
        // Opaque RGBA, width x 4 bytes a row, rows from the top.
        std::vector<uint8_t> rgba;
    };

    // threads 0: one per processor.
    explicit CellDrawer(int threads = 0);
    ~CellDrawer();
    CellDrawer(const CellDrawer&) = delete;
    CellDrawer& operator=(const CellDrawer&) = delete;

    // The texels of picture `index` (its position in the set, or a twin's index with the
    // blend turned over), as PartRasterizer takes them: premultiplied RGBA, borrowed
    // until the drawer is destroyed. Waits for the cells being drawn; cells drawn after
    // have the picture.
    void SetPicture(int32_t index, const uint8_t* texels, int width, int height, float hotX, float hotY, bool additive);

    // Drops the cells not yet drawn and those not yet polled, and starts drawing these:
    // each of `indices` of the parent at `strength`, side x side pixels, at most
    // partsLimit parts each. Returns the request's number, which its cells carry.
    uint64_t Request(const CompositionGenome& parent, int32_t strength, const std::vector<int32_t>& indices,
                     int32_t pictureCount, int side, int32_t partsLimit = defaultPartsLimit);
    // Takes a finished cell of the latest request, if one is there; never waits.
    bool Poll(Cell& cell);
    // Cells of the latest request still being drawn or waiting to be.
    int32_t Pending() const;
    // Waits until the latest request's cells are all drawn (for tools and benchmarks).
    void Wait();

    // Draws one cell on the calling thread, as the workers do.
    Cell DrawOne(const CompositionGenome& parent, int32_t strength, int32_t index, int32_t pictureCount, int side,
                 int32_t partsLimit) const;

private:
    struct Picture {
        int32_t index;
        const uint8_t* texels;
        int width, height;
        float hotX, hotY;
        bool additive;
    };
    struct Job {
        uint64_t request;
        CompositionGenome parent;
        int32_t strength, index, pictureCount, side, partsLimit;
    };
    class Worker;

    void Run(int worker);
    Cell Draw(const Job& job, Worker& worker) const;

    std::vector<Picture> pictures;
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> threads;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::deque<Cell> finished;
    uint64_t latest = 0;
    int32_t drawing = 0;
    bool stopping = false;
};
