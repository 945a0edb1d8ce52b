/*
 * Lists the saved PNGs and feeds their thumbnails to an ImageGrid one page at a time, on a worker
 * thread. The frame thread calls Update and Handle. ShowPage posts a Job under the mutex and wakes
 * the worker, which reads each file through ThumbnailOf and delivers it tagged with the ticket the
 * grid gave when the page began. The listing, the job, pageTicket, codes, skipped, stopping and
 * finished are shared and used only under the lock. Entries, page and listed belong to the frame
 * thread, and the cache belongs to the worker.
 */
#include "app/PictureGallery.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/PictureSaving.h"
#include "fractal/CompositionCode.h"
#include "support/PngFile.h"

namespace fs = std::filesystem;

namespace {

// The worker's niceness: the lowest priority there is.
constexpr int workerNice = 19;

// Pictures whose pixels take more than this are not read for a thumbnail: 8192 x 8192.
constexpr size_t thumbnailByteLimit = size_t{256} << 20;

// Lowercases the extension byte by byte so that .PNG and .Png match too; the cast to unsigned char
// keeps tolower defined for bytes above 127.
bool IsPng(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

// Nothing here throws. A missing folder sets failure and lists nothing, a failed step ends the
// loop, and an entry whose type or write time cannot be read is skipped.
void ListFolder(const fs::path& folder, const std::string& prefix, std::vector<PictureGallery::Entry>& into)
{
    std::error_code failure;
    fs::directory_iterator it(folder, failure);
    for (; !failure && it != fs::directory_iterator(); it.increment(failure)) {
        std::error_code none;
        if (!it->is_regular_file(none) || !IsPng(it->path()))
            continue;
        const fs::file_time_type written = it->last_write_time(none);
        if (none)
            continue;
        // Times are cut to whole seconds since the file clock's epoch, which is why List has to
        // order files written within one second.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch());
        into.push_back({it->path().string(), prefix + it->path().stem().string(), seconds.count()});
    }
}

} // namespace

// The reader falls back to ReadThumbnail. Begin(0) shows an empty page with a caption until the
// listing arrives. The thread starts in the body, after every member it uses is built.
PictureGallery::PictureGallery(std::string pictures, const std::bitset<256>& heldAtOpen, Reader read)
    : folder(std::move(pictures)), reader(read ? std::move(read) : Reader(&PictureGallery::ReadThumbnail)),
      lastHeld(heldAtOpen)
{
    grid.Begin(0);
    grid.SetCaption("Reading the saved pictures...");
    worker = std::thread([this] { Work(); });
}

PictureGallery::~PictureGallery()
{
    // Stop comes before join: a worker asleep on wake would otherwise never leave its loop, and
    // the join would block.
    Stop();
    if (worker.joinable())
        worker.join();
}

void PictureGallery::Stop()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
}

bool PictureGallery::Finished() const
{
    std::lock_guard<std::mutex> hold(lock);
    return finished;
}

int PictureGallery::PageCount() const
{
    // Rounds up: 0 entries give 0 pages, and pageSize + 1 entries give 2.
    return static_cast<int>((entries.size() + pageSize - 1) / pageSize);
}

std::string PictureGallery::CodeAt(int cell) const
{
    if (cell < 0 || cell >= pageSize || grid.State(cell) != ImageGrid::CellState::Shown)
        return {};
    std::lock_guard<std::mutex> hold(lock);
    // A code counts only while pageTicket matches the grid's current ticket, so a cell can never
    // hand back a code from a table that belongs to another page.
    return pageTicket == grid.Ticket() ? codes[static_cast<size_t>(cell)] : std::string();
}

int PictureGallery::SkippedOnPage() const
{
    std::lock_guard<std::mutex> hold(lock);
    return skipped;
}

void PictureGallery::Update()
{
    // The listing is taken once. Swapping it out under the lock empties the worker's copy, and
    // until it comes Update leaves the constructor's caption in place.
    if (!listed) {
        std::optional<std::vector<Entry>> made;
        {
            std::lock_guard<std::mutex> hold(lock);
            made.swap(listing);
        }
        if (!made)
            return;
        listed = true;
        entries = std::move(*made);
        ShowPage(0);
    }
    std::string caption;
    if (folder.empty())
        caption = "No pictures folder (neither XDG_PICTURES_DIR nor HOME is set)";
    else if (entries.empty())
        caption = "No saved pictures yet: S saves one, F saves a favourite";
    else
        caption = "Page " + std::to_string(page + 1) + " of " + std::to_string(PageCount()) +
                  " - wheel or arrow keys to page, click to open, G to close";
    if (const int count = SkippedOnPage(); count > 0)
        caption += " - " + std::to_string(count) + (count == 1 ? " file" : " files") + " without a code skipped";
    grid.SetCaption(caption);
}

PictureGallery::Outcome PictureGallery::Handle(const FrameInput& input)
{
    // A key acts only in the frame it goes down. Keys held at open are already in lastHeld, so
    // they need a fresh press.
    const std::bitset<256> pressed = input.held & ~lastHeld;
    lastHeld = input.held;
    Outcome outcome;
    auto hit = [&](int key) { return pressed[static_cast<size_t>(key)]; };
    if (hit(KEY_ESCAPE) || hit(KEY_G)) {
        outcome.close = true;
        return outcome;
    }
    // The wheel turned away from the user goes back, as a page scrolled up.
    const int step = (hit(KEY_RIGHT) || hit(KEY_DOWN) || hit(KEY_PAGEDOWN) ? 1 : 0) -
                     (hit(KEY_LEFT) || hit(KEY_UP) || hit(KEY_PAGEUP) ? 1 : 0) - input.wheel;
    // Opposite inputs cancel: Right pressed together with a wheel of 1 gives a step of 0, and a
    // click in that frame is then read instead.
    if (step != 0)
        Turn(step);
    else if (hit(KEY_LBUTTON))
        outcome.open = CodeAt(grid.CellAt(input.mouseX, input.mouseY));
    return outcome;
}

void PictureGallery::Turn(int step)
{
    if (!listed || entries.empty())
        return;
    // Clamped to the pages there are. On page 0 of 3, a step of -2 stays on 0 and reloads nothing;
    // a step of 5 goes to page 2.
    const int to = std::clamp(page + step, 0, PageCount() - 1);
    if (to != page)
        ShowPage(to);
}

void PictureGallery::ShowPage(int index)
{
    page = index;
    const size_t first = static_cast<size_t>(index) * pageSize;
    // For a page past the end, first can exceed end; min(first, end) then gives an empty slice
    // rather than an inverted one.
    const size_t end = std::min(entries.size(), first + pageSize);
    Job next;
    next.files.assign(entries.begin() + static_cast<std::ptrdiff_t>(std::min(first, end)),
                      entries.begin() + static_cast<std::ptrdiff_t>(end));
    next.ticket = grid.Begin(static_cast<int>(next.files.size()));
    {
        std::lock_guard<std::mutex> hold(lock);
        pageTicket = next.ticket;
        // The ticket, the codes and the skip count change in one locked step, so the worker's
        // checks against pageTicket never mix two pages. A job the worker has not taken yet is
        // simply replaced.
        codes = {};
        skipped = 0;
        job = std::move(next);
    }
    wake.notify_all();
}

void PictureGallery::Work()
{
    // Reading waits for the frames: on a busy processor the window's thread and a
    // software GL's threads go first (at niceness 10 pages turned on llvmpipe under load
    // still had frames of 300 ms and more; at 19, 36 ms when a page is left to fill).
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), workerNice);
    // An unset folder gives an empty listing rather than none, so Update still stops waiting and
    // shows its caption.
    std::vector<Entry> made = folder.empty() ? std::vector<Entry>() : List(folder);
    {
        std::lock_guard<std::mutex> hold(lock);
        listing = std::move(made);
    }
    for (;;) {
        Job taken;
        {
            std::unique_lock<std::mutex> hold(lock);
            // The predicate covers spurious wakeups and a notify sent before the wait began.
            // Stopping wins over a pending job.
            wake.wait(hold, [this] { return stopping || job.has_value(); });
            if (stopping)
                break;
            taken = std::move(*job);
            job.reset();
        }
        RunJob(taken);
    }
    std::lock_guard<std::mutex> hold(lock);
    finished = true;
}

void PictureGallery::RunJob(const Job& taken)
{
    int slot = 0;
    int skippedHere = 0;
    for (const Entry& entry : taken.files) {
        {
            // A newer page, or the end, gives up the rest of this one.
            std::lock_guard<std::mutex> hold(lock);
            // Checked between files, not during one: Stop or a new page takes effect once the file
            // being read is done.
            if (stopping || job.has_value())
                return;
        }
        std::optional<Thumbnail> made = ThumbnailOf(entry.path);
        if (!made) {
            ++skippedHere;
            std::lock_guard<std::mutex> hold(lock);
            // A skipped file takes no slot, so the pictures after it move up. A skip on a page
            // already replaced leaves the new page's count alone.
            if (pageTicket == taken.ticket)
                skipped = skippedHere;
            continue;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            if (pageTicket == taken.ticket)
                codes[static_cast<size_t>(slot)] = made->code;
        }
        grid.Deliver(taken.ticket, slot, std::move(made->image), entry.label);
        ++slot;
    }
    // The cells that skipped files leave over stay blank.
    for (int rest = slot; rest < static_cast<int>(taken.files.size()); ++rest)
        grid.Deliver(taken.ticket, rest, GridImage{}, std::string());
}

std::optional<PictureGallery::Thumbnail> PictureGallery::ThumbnailOf(const std::string& path)
{
    auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    std::optional<Thumbnail> made = reader(path);
    // Eviction is first in, first out: a hit neither moves an entry nor refreshes it. Reads
    // without a code are cached as well, so such a file is not read again while it stays.
    if (cacheOrder.size() >= cachedFiles) {
        cache.erase(cacheOrder.front());
        cacheOrder.erase(cacheOrder.begin());
    }
    cache[path] = made;
    cacheOrder.push_back(path);
    return made;
}

std::vector<PictureGallery::Entry> PictureGallery::List(const std::string& pictures)
{
    std::vector<Entry> found;
    ListFolder(pictures, "", found);
    ListFolder(FavouritesFolder(pictures), "Favourite ", found);
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.time != b.time)
            return a.time > b.time;
        // Within a second the name saved later is the longer one (-2, -3 ... -10 added).
        const std::string nameA = fs::path(a.path).stem().string();
        const std::string nameB = fs::path(b.path).stem().string();
        // Within one second, a-2 sorts before a because its name is longer; names of equal length
        // fall back to descending order, so a-3 comes before a-2.
        return nameA.size() != nameB.size() ? nameA.size() > nameB.size() : nameA > nameB;
    });
    return found;
}

std::optional<PictureGallery::Thumbnail> PictureGallery::ReadThumbnail(const std::string& path)
{
    std::string error;
    std::optional<PngFile> png = PngFile::Read(path, error, thumbnailByteLimit);
    if (!png)
        return std::nullopt;
    const std::string* text = png->Text(CompositionCode::pngKeyword);
    // The chunk has to be present and parse; the code kept is the trimmed text, not the parsed
    // form.
    if (!text || !CompositionCode::Read(*text, error))
        return std::nullopt;
    Thumbnail made;
    made.code = std::string(CompositionCode::Trim(*text));
    made.image = GridImage::Shrunk(png->pixels.data(), static_cast<int>(png->width), static_cast<int>(png->height),
                                   thumbnailSide);
    return made;
}
