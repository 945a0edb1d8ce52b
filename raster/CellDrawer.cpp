/*
 * Draws square preview cells for a composition genome and numbered variations of it on a pool of
 * worker threads. Request replaces any queued work with one job per index and tags it with a new
 * request number. Each thread in Run takes jobs under the shared mutex, draws outside it with its
 * own lazily built rasterizer, and queues the cell only if its request is still the latest, for
 * Poll to hand out. SetPicture waits until no cell is being drawn, then drops every rasterizer so
 * each is rebuilt with the full picture list. DrawOne draws a single cell on the caller's thread.
 */
#include "raster/CellDrawer.h"

#include <algorithm>
#include <cmath>

#include "fractal/GrowthKernel.h"
#include "fractal/GrowthRanges.h"
#include "fractal/GrowthRules.h"
#include "fractal/PART_BUFFER.h"
#include "fractal/PartScale.h"
#include "fractal/SPRITE.h"
#include "fractal/Variation.h"
#include "raster/PartRasterizer.h"

// A worker's own rasterizer, with every picture set.
class CellDrawer::Worker {
public:
    // Every picture added so far is set, in the order SetPicture received them, so a rebuilt
    // worker matches the current list.
    explicit Worker(const std::vector<Picture>& pictures) : rasterizer(1)
    {
        for (const Picture& p : pictures)
            rasterizer.SetPicture(p.index, p.texels, p.width, p.height, p.hotX, p.hotY, p.additive);
    }
    PartRasterizer rasterizer;
};

CellDrawer::CellDrawer(int threadCount)
{
    // A count of zero or less means one thread per hardware thread, and at least one when
    // hardware_concurrency reports 0.
    if (threadCount <= 0)
        threadCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads.reserve(static_cast<size_t>(threadCount));
    // Slots exist before any thread starts, because Run indexes workers by its thread number.
    workers.resize(static_cast<size_t>(threadCount));
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([this, i] { Run(i); });
}

CellDrawer::~CellDrawer()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        // Queued jobs are dropped, so Wait can return; a thread drawing a cell finishes it, then
        // sees stopping at its next wait and returns, so each join waits only for cells already
        // begun.
        jobs.clear();
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void CellDrawer::SetPicture(int32_t index, const uint8_t* texels, int width, int height, float hotX, float hotY,
                            bool additive)
{
    // The cells under way finish with the pictures they began with.
    std::unique_lock<std::mutex> hold(lock);
    // With drawing at zero, no thread is using a rasterizer while it is reset below; queued jobs
    // stay queued.
    idle.wait(hold, [this] { return drawing == 0; });
    pictures.push_back({index, texels, width, height, hotX, hotY, additive});
    // Workers make their rasterizers again, with this picture, at their next cell.
    for (std::unique_ptr<Worker>& w : workers)
        w.reset();
}

uint64_t CellDrawer::Request(const CompositionGenome& parent, int32_t strength, const std::vector<int32_t>& indices,
                             int32_t pictureCount, int side, int32_t partsLimit)
{
    uint64_t request;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Jobs not yet started and unpolled cells of the earlier request are dropped here; its
        // cells still being drawn are discarded in Run when they finish.
        request = ++latest;
        jobs.clear();
        finished.clear();
        for (int32_t index : indices)
            jobs.push_back({request, parent, strength, index, pictureCount, std::max(side, 1), partsLimit});
    }
    wake.notify_all();
    return request;
}

bool CellDrawer::Poll(Cell& cell)
{
    std::lock_guard<std::mutex> hold(lock);
    // Only cells of the latest request are handed out, oldest first.
    while (!finished.empty() && finished.front().request != latest)
        finished.pop_front();
    if (finished.empty())
        return false;
    cell = std::move(finished.front());
    finished.pop_front();
    return true;
}

int32_t CellDrawer::Pending() const
{
    std::lock_guard<std::mutex> hold(lock);
    // Zero means nothing is queued or in hand.
    return static_cast<int32_t>(jobs.size()) + drawing;
}

void CellDrawer::Wait()
{
    std::unique_lock<std::mutex> hold(lock);
    idle.wait(hold, [this] { return (jobs.empty() || stopping) && drawing == 0; });
}

void CellDrawer::Run(int index)
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [this] { return stopping || !jobs.empty(); });
        if (stopping)
            return;
        Job job = jobs.front();
        jobs.pop_front();
        ++drawing;
        std::unique_ptr<Worker>& worker = workers[static_cast<size_t>(index)];
        // The worker is built under the lock because it reads pictures, which SetPicture changes
        // under the same lock; drawing then runs unlocked so Request and Poll are not blocked.
        if (!worker)
            worker = std::make_unique<Worker>(pictures);
        hold.unlock();
        Cell cell = Draw(job, *worker);
        hold.lock();
        --drawing;
        // A cell whose request was superseded while it was drawn is dropped.
        if (job.request == latest)
            finished.push_back(std::move(cell));
        if (drawing == 0)
            idle.notify_all();
    }
}

CellDrawer::Cell CellDrawer::DrawOne(const CompositionGenome& parent, int32_t strength, int32_t index,
                                     int32_t pictureCount, int side, int32_t partsLimit) const
{
    // A fresh rasterizer is built per call, so the cell returns directly and never passes through
    // the queue or Poll.
    Worker worker(pictures);
    return Draw({0, parent, strength, index, pictureCount, std::max(side, 1), partsLimit}, worker);
}

CellDrawer::Cell CellDrawer::Draw(const Job& job, Worker& worker) const
{
    Cell cell;
    cell.request = job.request;
    cell.index = job.index;
    // A negative index stands for the parent itself, unvaried.
    if (job.index < 0) {
        cell.genome = job.parent;
        cell.label = "current";
    } else {
        Variation v = MakeVariation(job.parent, job.strength, job.index, job.pictureCount);
        cell.genome = v.genome;
        cell.label = v.label;
    }
    cell.width = cell.height = job.side;
    cell.rgba.assign(static_cast<size_t>(job.side) * static_cast<size_t>(job.side) * 4, 0);
    const CompositionGenome& g = cell.genome;
    // Counts outside 2 to 5 give an all-zero cell of the requested size.
    if (g.count < 2 || g.count > 5)
        return cell;

    // The first generation as the document places it, then each next one while it fits.
    std::vector<PART> parts, children;
    for (int32_t i = 0; i < g.count; ++i) {
        const PART& t = g.transforms[i];
        parts.push_back(PART{t.picture, t.x, t.y, t.angle, t.scale * 2.0f, 0});
    }
    const GrowthRules rules = GrowthRules::Of(g.transforms, g.count);
    GrowthRanges ranges;
    for (const PART& p : parts) {
        ranges.low = GrowthLanes::Min(ranges.low, GrowthLanes::Set(p.x, p.y, 0, p.scale));
        ranges.high = GrowthLanes::Max(ranges.high, GrowthLanes::Set(p.x, p.y, 0, p.scale));
    }
    cell.generation = 1;
    // Growth stops before the next generation would pass the limit; with 3 transforms and a limit
    // of 100, parts go 3, 9, 27, 81 and stop since 243 > 100, leaving generation 4.
    while (static_cast<int64_t>(parts.size()) * g.count <= job.partsLimit) {
        children.resize(parts.size() * static_cast<size_t>(g.count));
        // Reset each time so the box covers only the final generation; the first-generation box
        // above is used only when no growth happens.
        ranges = GrowthRanges{};
        GrowChildren(rules, parts.data(), static_cast<int32_t>(parts.size()), children.data(), ranges);
        parts.swap(children);
        ++cell.generation;
    }
    cell.parts = static_cast<int32_t>(parts.size());

    PART_BUFFER figures;
    figures.count = cell.parts;
    // Lanes 0, 1 and 3 hold x, y and scale, matching the order given to Set; lane 2 is unused.
    figures.minX = GrowthLanes::Lane(ranges.low, 0);
    figures.minY = GrowthLanes::Lane(ranges.low, 1);
    figures.minScale = GrowthLanes::Lane(ranges.low, 3);
    figures.maxX = GrowthLanes::Lane(ranges.high, 0);
    figures.maxY = GrowthLanes::Lane(ranges.high, 1);
    figures.maxScale = GrowthLanes::Lane(ranges.high, 3);
    // The cell shows what the window shows in auto mode, scaled down to the cell: the
    // part size auto mode chooses, the positions' box centred and filling the cell.
    const double partScale = PartScaleFor(figures);
    const double side = job.side;
    const double spanX = static_cast<double>(figures.maxX) - figures.minX;
    const double spanY = static_cast<double>(figures.maxY) - figures.minY;
    const double room = side * (1 - 2 * marginShare);
    const double span = std::max(spanX, spanY);
    // The larger span maps onto the room left after margins, keeping the aspect ratio: with a room
    // of 160 and a span of 4, zoom is 40. A zero span leaves zoom at 1.
    const double zoom = span > 0 ? room / span : 1.0;

    PALETTE_ENTRY palette[256];
    int32_t value[3], step[3];
    for (int c = 0; c < 3; ++c) {
        value[c] = g.paletteStart[c];
        step[c] = g.paletteStep[c];
    }
    // The genome's start and step are copied into local arrays that are passed to WalkPalette.
    SPRITE::WalkPalette(palette, value, step);

    RasterScene scene;
    scene.parts = parts.data();
    scene.count = cell.parts;
    scene.palette = palette;
    // The origin is the negated centre of the box, and the rasterizer places it at the cell
    // centre, so the box sits centred.
    scene.originX = static_cast<float>(-(static_cast<double>(figures.minX) + figures.maxX) * 0.5);
    scene.originY = static_cast<float>(-(static_cast<double>(figures.minY) + figures.maxY) * 0.5);
    scene.partScale = static_cast<float>(partScale);
    worker.rasterizer.Draw(cell.rgba, scene, job.side, job.side, static_cast<float>(zoom),
                           static_cast<float>(side * 0.5), static_cast<float>(side * 0.5));
    return cell;
}
