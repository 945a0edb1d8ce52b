/*
 * Tests of the picture gallery: listing the pictures folder and its Favourites newest first,
 * reading thumbnails and codes one page at a time on threads other than the frame thread, skipping
 * files without a readable code, paging by keys and the wheel, and opening a picture's code by a
 * click. Each test gets a folder of its own, with file times set back from one fixed moment, so
 * the order does not rest on the clock or on the order the files were written. RecordingReader is
 * handed to the gallery where a test must see which files are read, on which thread, and hold the
 * first read until the frame thread has paged on.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/PictureGallery.h"
#include "fractal/CompositionCode.h"
#include "support/PngFile.h"
#include "tests/kit/FakeEngine.h"

namespace fs = std::filesystem;

namespace {

// Two codes of the README, as saved pictures carry them.
const std::string codeA = "VN1-8RFE2ZE-N1TZN00-8CK9FCA-10ZXWWK-85DRK0F-A030000-0000004-0KW0000-000007Z-R000000-000004R";
const std::string codeB = "VN1-0004000-1000100-8FC8M6Y-18ZZ3XR-97AKPPC-P0AX38Q-G000004-0S9CJYR-0000080-57C231A-6AHJ042";

// A fresh pictures folder for one test, removed after it.
class PictureGalleryTest : public ::testing::Test {
protected:
    fs::path folder;
    FakeEngine fake;

    void SetUp() override
    {
        // The process id and test name keep tests and runs from sharing a folder; one left by an
        // earlier run is removed first.
        folder = fs::temp_directory_path() / ("vornaly-gallery-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "Favourites");
    }
    void TearDown() override { fs::remove_all(folder); }

    // A file at `name` in the folder, written `age` seconds before a fixed moment.
    fs::path Touch(const std::string& name, int age, const std::string& content = "x")
    {
        const fs::path path = folder / name;
        // An existing file is left as it is, so Png writes the PNG first and Touch then only sets
        // its time.
        if (!fs::exists(path))
            std::ofstream(path, std::ios::binary) << content;
        // Times count back from 2000000000 seconds on the file clock: a file of age 30 is 20
        // seconds older than one of age 10.
        fs::last_write_time(path, fs::file_time_type(std::chrono::seconds(2000000000 - age)));
        return path;
    }

    // A 40 x 20 PNG of one colour, with `code` in its code chunk when it is not empty.
    fs::path Png(const std::string& name, int age, const std::string& code, uint8_t red)
    {
        PngFile png;
        png.width = 40;
        png.height = 20;
        for (int i = 0; i < 40 * 20; ++i)
            png.pixels.insert(png.pixels.end(), {red, 0, 0, 255});
        if (!code.empty())
            png.SetText(CompositionCode::pngKeyword, code);
        std::string error;
        EXPECT_TRUE(png.WriteNew((folder / name).string(), error)) << error;
        return Touch(name, age);
    }

    // Frames until the listing is taken and no cell of the page waits (at most about
    // a minute on a machine under load; the test fails then instead of hanging).
    void Settle(PictureGallery& gallery)
    {
        // 6000 frames with a 10 ms sleep each are about a minute.
        for (int frame = 0; frame < 6000; ++frame) {
            gallery.Update();
            // Finished reads become textures in the fake engine, where the test finds them.
            gallery.Grid().TakeDeliveries(fake, ImageGrid::cellCount);
            if (gallery.Listed() && !gallery.Grid().Waiting()) {
                gallery.Update();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the page never arrived";
    }

    std::vector<std::string> Labels(PictureGallery& gallery)
    {
        std::vector<std::string> labels;
        // Only cells shown with a texture count; the blank cells the skipped files leave over have
        // texture 0 and give no label.
        for (int cell = 0; cell < ImageGrid::cellCount; ++cell)
            if (gallery.Grid().State(cell) == ImageGrid::CellState::Shown && gallery.Grid().Texture(cell))
                labels.push_back(gallery.Grid().Label(cell));
        return labels;
    }
};

// A reader that records each file it is asked for and on which thread, and holds the
// first call until released.
struct RecordingReader {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> paths;
    std::vector<std::thread::id> threads;
    bool holdFirst = false;
    bool released = false;

    PictureGallery::Reader Reader()
    {
        return [this](const std::string& path) -> std::optional<PictureGallery::Thumbnail> {
            std::unique_lock<std::mutex> hold(lock);
            paths.push_back(path);
            threads.push_back(std::this_thread::get_id());
            changed.notify_all();
            // Only the first call waits; wait lets go of the lock meanwhile, so the other reads,
            // WaitForFirst and Release go on.
            if (holdFirst && paths.size() == 1)
                changed.wait(hold, [this] { return released; });
            PictureGallery::Thumbnail made;
            made.image.width = 2;
            made.image.height = 2;
            made.image.rgba.assign(16, 255);
            // A code made from the file's name shows which file a click opened.
            made.code = "code of " + fs::path(path).filename().string();
            return made;
        };
    }
    std::vector<std::string> Paths()
    {
        std::lock_guard<std::mutex> hold(lock);
        return paths;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> hold(lock);
        return threads;
    }
    void WaitForFirst()
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return !paths.empty(); });
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
};

} // namespace

TEST_F(PictureGalleryTest, ListsTheSavedPicturesAndTheFavouritesNewestFirst)
{
    // Ages give the order: the two files of age 5 fall back on the suffix, the text file, the
    // folder named folder.png and the file one level under Favourites are left out.
    Touch("vornaly-1.png", 30);
    Touch("Favourites/vornaly-2.png", 20);
    Touch("vornaly-3.PNG", 10);
    // Saved in one second: the later suffix is the later file.
    Touch("vornaly-4.png", 5);
    Touch("vornaly-4-2.png", 5);
    Touch("notes.txt", 0);
    fs::create_directories(folder / "folder.png");
    fs::create_directories(folder / "Favourites" / "deeper");
    Touch("Favourites/deeper/vornaly-5.png", 0);

    std::vector<std::string> labels;
    for (const PictureGallery::Entry& entry : PictureGallery::List(folder.string()))
        labels.push_back(entry.label);
    // Labels drop the extension of either case, and Favourites are named "Favourite ".
    EXPECT_EQ(labels,
              (std::vector<std::string>{"vornaly-4-2", "vornaly-4", "vornaly-3", "Favourite vornaly-2", "vornaly-1"}));
    // A missing folder lists nothing.
    EXPECT_TRUE(PictureGallery::List((folder / "missing").string()).empty());
}

TEST_F(PictureGalleryTest, FilesWithoutAReadableCodeAreSkippedAndCountedOnThePage)
{
    // Five files, three without a readable code: no code chunk, not a PNG, and a code that does
    // not read.
    Png("newest-no-code.png", 1, "", 10);
    Png("a.png", 2, codeA, 200);
    Touch("broken.png", 3, "not a PNG at all");
    Png("bad-code.png", 4, "VN1-NOT-A-CODE", 20);
    Png("Favourites/b.png", 5, codeB, 100);

    PictureGallery gallery(folder.string());
    Settle(gallery);
    EXPECT_EQ(Labels(gallery), (std::vector<std::string>{"a", "Favourite b"}));
    EXPECT_EQ(gallery.SkippedOnPage(), 3);
    EXPECT_NE(gallery.Grid().Caption().find("3 files without a code skipped"), std::string::npos)
        << gallery.Grid().Caption();
    EXPECT_NE(gallery.Grid().Caption().find("Page 1 of 1"), std::string::npos) << gallery.Grid().Caption();
    EXPECT_EQ(gallery.CodeAt(0), codeA);
    EXPECT_EQ(gallery.CodeAt(1), codeB);
    // The cells the skipped files leave over stay blank and open nothing.
    for (int cell = 2; cell < 5; ++cell) {
        EXPECT_EQ(gallery.Grid().State(cell), ImageGrid::CellState::Shown) << cell;
        EXPECT_EQ(gallery.Grid().Texture(cell), 0u) << cell;
        EXPECT_EQ(gallery.CodeAt(cell), "") << cell;
    }
    EXPECT_EQ(gallery.Grid().State(5), ImageGrid::CellState::Unused);
    // The thumbnail is the file's pixels.
    const FakeEngine::Texture& thumbnail = fake.textures.at(gallery.Grid().Texture(0));
    EXPECT_EQ(thumbnail.imageWidth, 40);
    // The first byte is the red of a.png, 200.
    EXPECT_EQ(thumbnail.pixels[0], 200);
}

TEST_F(PictureGalleryTest, PagingALargeFolderReadsOnlyThePageShownAndNeverOnTheFrameThread)
{
    // 500 files, the first page's first read held until the frame thread has paged on.
    for (int i = 0; i < 500; ++i)
        Touch("p" + std::to_string(1000 + i) + ".png", i);
    // With the first read held, the test sees whether paging waits for it or reads the pages
    // passed over.
    RecordingReader reader;
    reader.holdFirst = true;
    PictureGallery gallery(folder.string(), {}, reader.Reader());
    while (!gallery.Listed())
        gallery.Update();
    // 500 files over 56 pages is 9 cells a page: 55 full pages hold 495, the last the 5 left.
    EXPECT_EQ(gallery.PageCount(), 56);
    reader.WaitForFirst();
    // Ten turns of one page, each with an Update and a few deliveries, end on page 10 while the
    // first read still waits.
    for (int turn = 0; turn < 10; ++turn) {
        gallery.Turn(1);
        gallery.Update();
        gallery.Grid().TakeDeliveries(fake, 3);
    }
    EXPECT_EQ(gallery.Page(), 10);
    reader.Release();
    Settle(gallery);

    for (std::thread::id thread : reader.Threads())
        EXPECT_NE(thread, std::this_thread::get_id()) << "a file was read on the frame thread";
    // The first page's first file, then the tenth page: the pages between are never read.
    const std::vector<std::string> paths = reader.Paths();
    // Ten reads: the first page's first file, then the nine files of page 10.
    ASSERT_EQ(paths.size(), 10u);
    std::set<std::string> read(paths.begin() + 1, paths.end());
    std::vector<std::string> labels = Labels(gallery);
    ASSERT_EQ(labels.size(), 9u);
    for (int cell = 0; cell < 9; ++cell) {
        // Newest first: page 10 holds the files 90 .. 98 seconds old.
        const std::string name = "p" + std::to_string(1090 + cell);
        EXPECT_EQ(labels[static_cast<size_t>(cell)], name);
        EXPECT_TRUE(read.count((folder / (name + ".png")).string())) << name;
    }

    // Back and forth again: what was read is kept, nothing is read twice.
    gallery.Turn(-1);
    Settle(gallery);
    gallery.Turn(1);
    Settle(gallery);
    // Nineteen: the ten above and the nine of page 9.
    EXPECT_EQ(reader.Paths().size(), 19u) << "page 9 read once, page 10 not again";
    for (std::thread::id thread : reader.Threads())
        EXPECT_NE(thread, std::this_thread::get_id()) << "a file was read on the frame thread";
    gallery.Turn(1000);
    // A turn past the end stops on the last page, 55.
    EXPECT_EQ(gallery.Page(), 55);
    Settle(gallery);
    EXPECT_EQ(Labels(gallery).size(), 5u) << "the last page holds the last five";
}

TEST_F(PictureGalleryTest, KeysPageCloseAndAClickOpens)
{
    for (int i = 0; i < 20; ++i)
        Touch("p" + std::to_string(100 + i) + ".png", i);
    RecordingReader reader;
    // The G that opened the gallery is held at the start, and must be let go before it closes
    // anything.
    std::bitset<256> heldAtOpen;
    heldAtOpen.set(KEY_G);
    PictureGallery gallery(folder.string(), heldAtOpen, reader.Reader());
    Settle(gallery);
    gallery.Grid().Layout(0, 0, 960, 900, 16);

    FrameInput input;
    auto frame = [&](std::set<int> keys, int wheel = 0) {
        input.held.reset();
        for (int key : keys)
            input.held.set(static_cast<size_t>(key));
        input.wheel = wheel;
        return gallery.Handle(input);
    };
    EXPECT_FALSE(frame({KEY_G}).close) << "the G that opened it is still held";
    EXPECT_FALSE(frame({}).close);

    struct Step {
        std::set<int> keys;
        int wheel;
        int page;
    };
    // 20 files are three pages, 0..2. A key pages once until let go; Right, Down, PageDown and the
    // wheel's -1 go on, Up, Left and +1 go back; Down on the last page and Left on the first stay.
    const Step steps[] = {{{KEY_RIGHT}, 0, 1}, {{KEY_RIGHT}, 0, 1}, {{}, 0, 1}, {{KEY_DOWN}, 0, 2},
                          {{}, 0, 2},          {{KEY_DOWN}, 0, 2},  {{}, 0, 2}, {{KEY_UP}, 0, 1},
                          {{}, -1, 2},         {{}, 1, 1},          {{}, 0, 1}, {{KEY_LEFT}, 0, 0},
                          {{}, 0, 0},          {{KEY_LEFT}, 0, 0},  {{}, 0, 0}, {{KEY_PAGEDOWN}, 0, 1}};
    for (const Step& step : steps) {
        frame(step.keys, step.wheel);
        EXPECT_EQ(gallery.Page(), step.page) << "held and not released pages once; the last page stays";
    }
    Settle(gallery);

    const ImageGrid::Rect second = gallery.Grid().CellRect(1);
    input.mouseX = second.x + second.width / 2;
    input.mouseY = second.y + second.height / 2;
    // A frame with nothing held first, so the button is newly pressed in the next.
    frame({});
    const PictureGallery::Outcome clicked = frame({KEY_LBUTTON});
    EXPECT_FALSE(clicked.close);
    // Page 1's second cell is file 10 newest first, age 10, p110.
    EXPECT_EQ(clicked.open, "code of p110.png") << "the second page's second picture, newest first";

    for (int key : {KEY_ESCAPE, KEY_G}) {
        // A frame with nothing held lets the key count as newly pressed.
        frame({});
        EXPECT_TRUE(frame({key}).close) << key;
    }
}

TEST_F(PictureGalleryTest, AnEmptyFolderSaysHowToFillIt)
{
    PictureGallery gallery(folder.string());
    Settle(gallery);
    EXPECT_EQ(gallery.PageCount(), 0);
    EXPECT_NE(gallery.Grid().Caption().find("No saved pictures yet"), std::string::npos) << gallery.Grid().Caption();
    // Turning a gallery of no pages stays on page 0.
    gallery.Turn(1);
    EXPECT_EQ(gallery.Page(), 0);
    EXPECT_EQ(gallery.CodeAt(0), "");
}
