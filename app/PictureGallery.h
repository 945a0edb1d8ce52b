#pragma once

#include <array>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/FrameInput.h"
#include "render/GridImage.h"
#include "render/ImageGrid.h"

// The gallery that G shows: the pictures saved into a folder and its Favourites folder,
// newest first, as thumbnails on pages of an ImageGrid, each labelled with its file's
// name. Only files that carry a readable composition code in their PNG text chunk
// show; the others are skipped and counted on their page. A worker thread lists the
// folders and reads the files of the page shown, one after another, handing each
// thumbnail to the grid as it is made; the frame thread never reads a file. Turning
// the page while one is read gives up the rest of that page.
class PictureGallery {
public:
    // One picture file found.
    struct Entry {
        std::string path;
        std::string label;
        // When the file was last written, in whole seconds of the file system's clock.
        int64_t time = 0;
    };
    // What the worker makes of one file: the thumbnail and the code its PNG carries.
    struct Thumbnail {
        GridImage image;
        std::string code;
    };
    // Reads one file; nothing when it has no readable code (or is no readable PNG).
    using Reader = std::function<std::optional<Thumbnail>(const std::string& path)>;
    // What the frame's input asks of the gallery's owner.
    struct Outcome {
        bool close = false;
        // The code of the picture clicked; empty for none.
        std::string open;
    };

    static constexpr int pageSize = ImageGrid::cellCount;
    // The longer side of a thumbnail, in pixels: a cell of a 960-pixel window is smaller.
    static constexpr int thumbnailSide = 256;
    // Files whose thumbnails (or lack of a code) the worker keeps, so that paging back
    // reads nothing again.
    static constexpr size_t cachedFiles = 4 * pageSize;

    // Starts listing `folder` (the saved pictures) and its Favourites folder on the worker;
    // the first page shows once the listing is done. `heldAtOpen` are the keys held as
    // the gallery opens: they act only once released and pressed again.
    explicit PictureGallery(std::string folder, const std::bitset<256>& heldAtOpen = {}, Reader reader = {});
    // Asks the worker to stop and waits for it; see Finished to avoid the wait.
    ~PictureGallery();
    PictureGallery(const PictureGallery&) = delete;
    PictureGallery& operator=(const PictureGallery&) = delete;

    ImageGrid& Grid() { return grid; }

    // Frame thread, every frame: takes the listing once it is done (and shows the first
    // page), and says on the caption what page shows and how many files it skipped.
    void Update();
    // Frame thread: the keys and buttons pressed in this frame (held now and not in the
    // frame before). Escape or G closes; the arrow keys, Page Up and Page Down and the
    // wheel page; a left click on a picture opens it.
    Outcome Handle(const FrameInput& input);
    // Shows the page `step` pages on (negative: back), within the pages there are.
    void Turn(int step);

    // The page shown, from 0, and how many there are (0 before the listing is done or
    // when there is nothing to show).
    int Page() const { return page; }
    int PageCount() const;
    bool Listed() const { return listed; }
    // The code of the picture in a cell of the page shown; empty when none has arrived.
    std::string CodeAt(int cell) const;
    // The files of the page shown that had no readable code, as far as they have been read.
    int SkippedOnPage() const;
    // The worker has stopped: destroying the gallery does not wait (after Stop).
    bool Finished() const;
    // Asks the worker to stop after the file it reads.
    void Stop();

    // The PNG files (any case of .png) in `folder` and in its Favourites folder (labelled
    // "Favourite ..."), newest first, those written in the same second longer names
    // first, then later names (the -2, -3 ... -10 of one second). Missing folders give none.
    static std::vector<Entry> List(const std::string& folder);
    // Reads a PNG file, its code from the text chunk CompositionCode::pngKeyword, and
    // its pixels shrunk to thumbnailSide; nothing when either cannot be read.
    static std::optional<Thumbnail> ReadThumbnail(const std::string& path);

private:
    struct Job {
        uint64_t ticket = 0;
        std::vector<Entry> files;
    };

    void ShowPage(int index);
    void Work();
    void RunJob(const Job& job);
    // The thumbnail of a file, from the cache or read (worker only).
    std::optional<Thumbnail> ThumbnailOf(const std::string& path);

    const std::string folder;
    Reader reader;
    ImageGrid grid;
    std::bitset<256> lastHeld;
    int page = 0;
    bool listed = false;
    std::vector<Entry> entries;

    mutable std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool finished = false;
    // The listing, once the worker has made it.
    std::optional<std::vector<Entry>> listing;
    // The page to read next; replaced by a newer one before the worker takes it.
    std::optional<Job> job;
    // The page shown: its ticket, its cells' codes and the files it skipped.
    uint64_t pageTicket = 0;
    std::array<std::string, pageSize> codes;
    int skipped = 0;

    // Worker only.
    std::map<std::string, std::optional<Thumbnail>> cache;
    std::vector<std::string> cacheOrder;

    std::thread worker;
};
