#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "state/App.h"
#include "app/FrameLoop.h"
#include "app/PictureSaving.h"
#include "app/ProgramWorld.h"
#include "app/ResourceLoading.h"
#include "app/VariationCells.h"
#include "app/WindowCommands.h"
#include "fractal/CompositionCode.h"
#include "fractal/FrameHandler.h"
#include "fractal/LineageExplorer.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/Variation.h"
#include "fractal/ViewControl.h"
#include "registry/KIVO.h"
#include "render/ImageGrid.h"
#include "render/Notice.h"
#include "render/RenderFrame.h"
#include "support/PngFile.h"
#include "tests/kit/FakeEngine.h"

namespace fs = std::filesystem;

namespace {

// The program's world with a 64 x 48 render target, three pictures loaded, the first
// composition shown, and the pictures folder in a fresh temporary folder.
class WindowCommands : public ::testing::Test {
protected:
    FakeEngine fake;
    ProgramWorld world{64, 48};
    fs::path pictures;

    void SetUp() override
    {
        ASSERT_TRUE(world.CreateTarget());
        for (int i = 0; i < 3; ++i) {
            std::string name = "pix\\p" + std::to_string(i) + ".png";
            registry->AddGraphics(name.c_str(), 0, 0, 0, 32, 32, 0, 0, 0);
            loadedPictures.Add(name, name.data(), name.size());
        }
        pictures = fs::temp_directory_path() / ("vornaly-window-" + std::to_string(getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pictures);
        fs::create_directories(pictures);
        ClearNotice();
        setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
        // The user's own folders file would decide where pictures go.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        keptConfigHome = config ? std::optional<std::string>(config) : std::nullopt;
        unsetenv("XDG_CONFIG_HOME");
        ResetScene();
        document.Generate(GEN_ALL, {4, 7, 1});
        Frame({});
    }

    void TearDown() override
    {
        fs::permissions(pictures, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(pictures);
        unsetenv("XDG_PICTURES_DIR");
        if (keptConfigHome)
            setenv("XDG_CONFIG_HOME", keptConfigHome->c_str(), 1);
    }

    std::optional<std::string> keptConfigHome;

    // One frame of the program with these keys held, past any key delay, with every
    // part drawn after it unless said otherwise.
    void Frame(std::set<int> keys, bool drawn = true)
    {
        fake.keys = std::move(keys);
        frameTime = nextKeyTime + 1;
        RunFrame();
        // No automatic growth or fitting: what is shown stays put between the frames.
        document.autoLimit = 1;
        document.autoMode = 0;
        if (drawn)
            renderCursor = SelectBuffer(NEXT)->count;
    }

    // The notice on screen now; empty when none shows.
    static std::string Notice()
    {
        const char* text = NoticeForThisFrame();
        return text ? text : "";
    }

    // The code of what the window shows.
    std::string Shown() { return ShownCode(); }

    // What a key press left and what it brought up.
    struct Pressed {
        // The code shown in the frame before the keys acted.
        std::string left;
        // The code shown after the frame they acted in.
        std::string shown;
    };

    // Waits out the key delay (a generation begun by itself holds the keys back), holds
    // the keys for three frames and lets go for twenty, as a person presses a key; the
    // frame time runs as the engine gives it, and the picture grows and fits itself
    // meanwhile.
    Pressed Press(std::set<int> keys)
    {
        fake.keys.clear();
        while (nextKeyTime >= frameTime)
            RunFrame();
        Pressed pressed{Shown(), {}};
        fake.keys = std::move(keys);
        RunFrame();
        pressed.shown = Shown();
        RunFrame();
        RunFrame();
        fake.keys.clear();
        for (int i = 0; i < 20; ++i)
            RunFrame();
        return pressed;
    }

    // The parts of this frame are drawn where the view shown puts them, not where the
    // view before had them.
    void ExpectOriginOfTheView() const
    {
        EXPECT_FLOAT_EQ(registry->originX, static_cast<float>(baseWidth * 0.5 / document.zoom + document.panX));
        EXPECT_FLOAT_EQ(registry->originY, static_cast<float>(baseHeight * 0.5 / document.zoom + document.panY));
    }

    // The files in the pictures folder, by name.
    std::vector<fs::path> Saved() const
    {
        std::vector<fs::path> files;
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(pictures / "Vornaly", none))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
};

} // namespace

TEST_F(WindowCommands, CtrlCPutsTheCodeOfWhatIsShownOnTheClipboard)
{
    Frame({KEY_CTRL, KEY_C});
    EXPECT_EQ(fake.clipboard, Shown());
    std::string error;
    std::optional<CompositionCode> code = CompositionCode::Read(fake.clipboard, error);
    ASSERT_TRUE(code) << error;
    EXPECT_EQ(code->seeds.transform, 4);
    // Named by the content of its pictures, each one of those loaded.
    EXPECT_TRUE(code->byContent);
    EXPECT_EQ(code->pictures.count, loadedPictures.count);
    EXPECT_GE(loadedPictures.IndexOf(code->pictureContents[0]), 0);
    EXPECT_EQ(Notice(), "Code copied");
}

TEST_F(WindowCommands, CtrlVShowsTheCodeOnTheClipboardWithSpaceAroundIt)
{
    const std::string first = Shown();
    Frame({KEY_N});
    ASSERT_NE(Shown(), first);
    fake.clipboard = "  " + first + "\r\n";
    Frame({KEY_CTRL, KEY_V});
    EXPECT_EQ(Shown(), first);
    ExpectOriginOfTheView();
    EXPECT_EQ(document.seeds.transform, 4);
    EXPECT_EQ(Notice(), "Code shown");
    EXPECT_EQ(*codeHistory.Current(), first);
}

TEST_F(WindowCommands, CtrlVWithOtherPicturesDrawsAndSaysSo)
{
    std::string error;
    CompositionCode code = *CompositionCode::Read(Shown(), error);
    // A code of version 1 names the whole picture set by its count and hash: here a set
    // that differs from the one loaded.
    code.byContent = false;
    code.pictures = loadedPictures;
    code.pictures.hash ^= 1;
    fake.clipboard = code.Text();
    Frame({KEY_CTRL, KEY_V});
    EXPECT_EQ(document.seeds.transform, 4);
    const std::string notice = Notice();
    EXPECT_NE(notice.find("Made with other pictures"), std::string::npos) << notice;
}

// A picture dropped onto the window joins the set; a code copied before still shows
// the very parts it showed, and is the same code again.
TEST_F(WindowCommands, CtrlVOfACodeCopiedBeforeAPictureWasAddedShowsTheSameParts)
{
    Frame({KEY_CTRL, KEY_C});
    const std::string copied = fake.clipboard;
    ASSERT_EQ(copied.substr(0, 4), "VN4-");
    const PART_BUFFER* next = SelectBuffer(NEXT);
    const std::vector<PART> before(next->items, next->items + next->count);

    const std::string name = "user\\dropped.png";
    registry->AddGraphics(name.c_str(), 0, 0, 0, 32, 32, 0, 0, 0);
    loadedPictures.Add(name, "dropped bytes", 13);
    Frame({KEY_N});
    ASSERT_NE(Shown(), copied);
    Frame({KEY_CTRL, KEY_V});
    EXPECT_EQ(Notice(), "Code shown");
    EXPECT_EQ(Shown(), copied);
    next = SelectBuffer(NEXT);
    ASSERT_EQ(static_cast<size_t>(next->count), before.size());
    EXPECT_EQ(std::memcmp(next->items, before.data(), before.size() * sizeof(PART)), 0);
}

TEST_F(WindowCommands, AClipboardWithoutAValidCodeChangesNothingAndSaysWhy)
{
    std::string code = Shown();
    std::string mistyped = code;
    mistyped[10] = mistyped[10] == 'A' ? 'B' : 'A';
    std::string error;
    CompositionCode farOff = *CompositionCode::Read(code, error);
    farOff.panX = 1e30;
    struct Case {
        std::string clipboard;
        std::string message;
    };
    const Case cases[] = {
        {"", "The clipboard holds no code"},
        {" \n", "The clipboard holds no code"},
        {"hello", "This is not a Vornaly code"},
        {code.substr(0, 50), "The code is incomplete"},
        {mistyped, "The code is mistyped"},
        {std::string(10000, '%'), "This is not a Vornaly code"},
        {farOff.Text(), "The code has a view position of 1e+30"},
    };
    Frame({KEY_N});
    const std::string shown = Shown();
    const size_t entries = codeHistory.Size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard.substr(0, 40));
        ClearNotice();
        fake.clipboard = c.clipboard;
        Frame({KEY_CTRL, KEY_V});
        EXPECT_EQ(Shown(), shown);
        EXPECT_EQ(codeHistory.Size(), entries);
        const std::string notice = Notice();
        EXPECT_EQ(notice.rfind(c.message, 0), 0u) << notice;
    }
}

TEST_F(WindowCommands, BackspaceLeftAndRightWalkTheCompositionsAndColourings)
{
    const std::string first = Shown();
    Frame({KEY_N});
    const std::string second = Shown();
    Frame({KEY_B});
    const std::string third = Shown();
    ASSERT_NE(first, second);
    ASSERT_NE(second, third);
    EXPECT_EQ(codeHistory.Size(), 3u);

    Frame({KEY_BACKSPACE});
    EXPECT_EQ(Shown(), second);
    Frame({KEY_LEFT});
    EXPECT_EQ(Shown(), first);
    Frame({KEY_LEFT});
    EXPECT_EQ(Shown(), first);
    EXPECT_EQ(Notice(), "No picture before this one");
    Frame({KEY_RIGHT});
    EXPECT_EQ(Shown(), second);
    Frame({KEY_RIGHT});
    EXPECT_EQ(Shown(), third);
    Frame({KEY_RIGHT});
    EXPECT_EQ(Notice(), "No picture after this one");
}

TEST_F(WindowCommands, EveryNewPictureEntersTheHistoryAndTheKeysWalkAllOfIt)
{
    // The fixture's frame left the picture still; from here on it grows and fits as in a run.
    document.autoLimit = 20000;
    document.autoMode = 1;
    std::string error;
    CompositionCode pasted = *CompositionCode::Read(Shown(), error);
    // Another composition's code, as version 1 wrote it: its seeds and the picture set.
    pasted.byContent = false;
    pasted.pictures = loadedPictures;
    pasted.seeds = {11, 12, 13};
    pasted.zoom = 0.125;
    fake.clipboard = pasted.Text();

    // What each picture showed when the next key left it.
    std::vector<std::string> left;
    struct Step {
        const char* what;
        std::set<int> keys;
    };
    const Step steps[] = {
        {"N", {KEY_N}}, {"B", {KEY_B}}, {"N", {KEY_N}}, {"Ctrl+V", {KEY_CTRL, KEY_V}}, {"B", {KEY_B}}, {"B", {KEY_B}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Pressed pressed = Press(step.keys);
        left.push_back(pressed.left);
        EXPECT_NE(pressed.shown, pressed.left);
        EXPECT_EQ(codeHistory.Position(), left.size());
    }
    ASSERT_EQ(codeHistory.Size(), left.size() + 1);

    // Back through all of them, each as it was left; then forward, each as the walk
    // back left it.
    std::vector<std::string> leftGoingBack(left.size() + 1);
    for (size_t i = left.size(); i-- > 0;) {
        SCOPED_TRACE("back to picture " + std::to_string(i));
        const Pressed pressed = Press({i % 2 ? KEY_BACKSPACE : KEY_LEFT});
        leftGoingBack[i + 1] = pressed.left;
        EXPECT_EQ(pressed.shown, left[i]);
        EXPECT_EQ(codeHistory.Position(), i);
    }
    Press({KEY_BACKSPACE});
    EXPECT_EQ(Notice(), "No picture before this one");
    for (size_t i = 1; i < leftGoingBack.size(); ++i) {
        SCOPED_TRACE("forward to picture " + std::to_string(i));
        EXPECT_EQ(Press({KEY_RIGHT}).shown, leftGoingBack[i]);
    }
    Press({KEY_RIGHT});
    EXPECT_EQ(Notice(), "No picture after this one");
}

TEST_F(WindowCommands, ANewPictureAfterWalkingBackDropsThePicturesAheadOfIt)
{
    std::vector<std::string> shown = {Shown()};
    for (int key : {KEY_N, KEY_B, KEY_N}) {
        Frame({key});
        shown.push_back(Shown());
    }
    Frame({KEY_BACKSPACE});
    Frame({KEY_BACKSPACE});
    EXPECT_EQ(Shown(), shown[1]);
    Frame({KEY_B});
    const std::string fresh = Shown();
    EXPECT_EQ(codeHistory.Size(), 3u);
    Frame({KEY_RIGHT});
    EXPECT_EQ(Notice(), "No picture after this one");
    EXPECT_EQ(Shown(), fresh);
    Frame({KEY_LEFT});
    EXPECT_EQ(Shown(), shown[1]);
    Frame({KEY_LEFT});
    EXPECT_EQ(Shown(), shown[0]);
}

TEST_F(WindowCommands, HistoryReturnsToAPictureAsItWasLeft)
{
    document.zoom = 0.25;
    document.autoMode = 0;
    Frame({});
    const std::string left = Shown();
    Frame({KEY_N});
    Frame({KEY_BACKSPACE});
    EXPECT_EQ(Shown(), left);
    EXPECT_EQ(document.zoom, 0.25);
    ExpectOriginOfTheView();
}

TEST_F(WindowCommands, SWaitsForThePartsThenWritesThePictureWithItsCode)
{
    Frame({KEY_S}, false);
    EXPECT_EQ(renderCursor, 0) << "S draws the picture afresh";
    EXPECT_EQ(Notice(), "Saving...");
    Frame({}, false);
    EXPECT_EQ(Notice(), "Saving...");
    EXPECT_TRUE(Saved().empty());

    renderCursor = SelectBuffer(NEXT)->count;
    Frame({});
    std::vector<fs::path> files = Saved();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Notice(), "Saved " + files[0].string());
    EXPECT_EQ(files[0].filename().string().rfind("vornaly-", 0), 0u);
    std::string error;
    std::optional<PngFile> png = PngFile::Read(files[0].string(), error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 64u);
    EXPECT_EQ(png->height, 48u);
    ASSERT_NE(png->Text(CompositionCode::pngKeyword), nullptr);
    EXPECT_EQ(*png->Text(CompositionCode::pngKeyword), Shown());
    ASSERT_NE(png->Text("Software"), nullptr);
    EXPECT_EQ(*png->Text("Software"), "Vornaly");
    // Premultiplied colours over black: the alpha goes, the colours stay.
    EXPECT_EQ(std::vector<uint8_t>(png->pixels.begin(), png->pixels.begin() + 4),
              (std::vector<uint8_t>{40, 80, 120, 255}));

    Frame({});
    EXPECT_EQ(Saved().size(), 1u) << "one S, one file";
}

TEST_F(WindowCommands, PartsDrawnBeforeThePartSizeChangedAreDrawnAgainBeforeSaving)
{
    Frame({KEY_S}, false);
    // The drawing reaches the last part, but the generation's completion has set
    // another part size meanwhile.
    renderCursor = SelectBuffer(NEXT)->count;
    document.partScale *= 0.5;
    Frame({}, false);
    EXPECT_EQ(renderCursor, 0);
    EXPECT_TRUE(Saved().empty());
    EXPECT_EQ(Notice(), "Saving...");

    renderCursor = SelectBuffer(NEXT)->count;
    Frame({});
    ASSERT_EQ(Saved().size(), 1u);
    std::string error;
    std::optional<PngFile> png = PngFile::Read(Saved()[0].string(), error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(*png->Text(CompositionCode::pngKeyword), Shown());
}

TEST_F(WindowCommands, ANewPictureBeforeTheSaveIsDrawnCancelsIt)
{
    renderCursor = 0;
    Frame({KEY_S}, false);
    Frame({KEY_N}, false);
    EXPECT_EQ(Notice(), "Not saved: another picture came before this one was drawn");
    Frame({});
    EXPECT_TRUE(Saved().empty());
}

TEST_F(WindowCommands, SavingNeverReplacesAFile)
{
    const std::time_t when = 1700000000;
    std::string error;
    std::optional<std::string> first = SaveTargetPicture(pictures.string(), "code", when, error);
    ASSERT_TRUE(first) << error;
    std::optional<std::string> second = SaveTargetPicture(pictures.string(), "code", when, error);
    ASSERT_TRUE(second) << error;
    std::optional<std::string> third = SaveTargetPicture(pictures.string(), "code", when, error);
    ASSERT_TRUE(third) << error;
    EXPECT_EQ(second->substr(0, second->size() - 6) + ".png", *first);
    EXPECT_EQ(second->substr(second->size() - 6), "-2.png");
    EXPECT_EQ(third->substr(third->size() - 6), "-3.png");
}

TEST_F(WindowCommands, PicturesFolderComesFromTheEnvironment)
{
    EXPECT_EQ(PicturesFolder(), (pictures / "Vornaly").string());
    const char* home = std::getenv("HOME");
    const std::string kept = home ? home : "";
    unsetenv("XDG_PICTURES_DIR");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(PicturesFolder(), "/home/someone/Pictures/Vornaly");
    unsetenv("HOME");
    EXPECT_EQ(PicturesFolder(), "");
    std::string error;
    EXPECT_FALSE(SaveTargetPicture(PicturesFolder(), "code", 0, error));
    EXPECT_NE(error.find("XDG_PICTURES_DIR"), std::string::npos);
    if (home)
        setenv("HOME", kept.c_str(), 1);
}

TEST_F(WindowCommands, AFolderThatCannotBeWrittenGivesAMessageAndTheProgramGoesOn)
{
    // A plain file where the folder should be; a read-only folder (root writes into
    // any folder, but not into /sys).
    std::ofstream(pictures / "file") << "x";
    fs::create_directories(pictures / "read-only" / "Vornaly");
    fs::permissions(pictures / "read-only" / "Vornaly", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string readOnly = geteuid() == 0 ? "/sys" : (pictures / "read-only").string();
    for (const std::string& folder : {(pictures / "file").string(), readOnly}) {
        SCOPED_TRACE(folder);
        setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
        const std::string shown = Shown();
        Frame({KEY_S});
        Frame({});
        const std::string notice = Notice();
        EXPECT_EQ(notice.rfind("Could not save: ", 0), 0u) << notice;
        EXPECT_EQ(Shown(), shown);
        Frame({KEY_N});
        EXPECT_NE(Shown(), shown) << "the program goes on";
    }
    fs::permissions(pictures / "read-only" / "Vornaly", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(pictures / "read-only" / "Vornaly"));
}

namespace {

// Runs as an ordinary user while it lives, where the tests run as root: root may write
// into any folder, whatever its permissions.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() : changed(geteuid() == 0 && seteuid(65534) == 0) {}
    ~AsOrdinaryUser()
    {
        if (changed && seteuid(0) != 0)
            std::abort();
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool changed;
};

} // namespace

TEST_F(WindowCommands, AFolderThatCannotTakeThePictureIsNamedWithWhatIsWrong)
{
    fs::create_symlink(pictures / "nowhere", pictures / "link");
    fs::create_directories(pictures / "locked");
    fs::permissions(pictures / "locked", fs::perms::none);
    fs::create_directories(pictures / "read-only" / "Vornaly");
    fs::permissions(pictures / "read-only" / "Vornaly",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    struct Case {
        fs::path folder;
        std::string message;
    };
    const Case cases[] = {
        {pictures / "link",
         (pictures / "link").string() + " is a link to " + (pictures / "nowhere").string() + ", which does not exist"},
        {pictures / "locked", "no permission to write into the folder " + (pictures / "locked").string()},
        {pictures / "read-only",
         "no permission to write into the folder " + (pictures / "read-only" / "Vornaly").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        setenv("XDG_PICTURES_DIR", c.folder.c_str(), 1);
        {
            AsOrdinaryUser user;
            Frame({KEY_S});
            Frame({});
        }
        EXPECT_EQ(Notice(), "Could not save: " + c.message);
    }
    fs::permissions(pictures / "locked", fs::perms::owner_all);
    fs::permissions(pictures / "read-only" / "Vornaly", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(pictures / "locked"));
    EXPECT_TRUE(fs::is_empty(pictures / "read-only" / "Vornaly"));
    EXPECT_FALSE(fs::exists(pictures / "nowhere"));
}

TEST_F(WindowCommands, PicturesFolderComesFromTheUsersFoldersFile)
{
    const fs::path home = pictures / "home";
    const fs::path config = pictures / "config";
    fs::create_directories(home / ".config");
    fs::create_directories(config);
    const std::string bilder = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    struct Case {
        const char* what;
        const char* picturesVariable;
        const char* configVariable;
        // The files in $HOME/.config and in the config folder; null: none.
        const char* homeFile;
        const char* configFile;
        std::string expected;
    };
    const Case cases[] = {
        {"the variable first", "/srv/pics", nullptr, bilder.c_str(), nullptr, "/srv/pics/Vornaly"},
        {"the file in ~/.config", nullptr, nullptr,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n  "
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         nullptr, (home / "Bilder" / "Vornaly").string()},
        {"a relative variable is ignored", "Pictures", nullptr, bilder.c_str(), nullptr,
         (home / "Bilder" / "Vornaly").string()},
        {"the file in XDG_CONFIG_HOME", nullptr, config.c_str(), bilder.c_str(), "XDG_PICTURES_DIR=\"/srv/bilder\"\n",
         "/srv/bilder/Vornaly"},
        {"a relative XDG_CONFIG_HOME is ignored", nullptr, "config", bilder.c_str(),
         "XDG_PICTURES_DIR=\"/srv/bilder\"\n", (home / "Bilder" / "Vornaly").string()},
        {"quotes and backslashes in the name", nullptr, nullptr, "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\\\"\n",
         nullptr, (home / "My \"Pics\\" / "Vornaly").string()},
        {"a relative name in the file is ignored", nullptr, nullptr, "XDG_PICTURES_DIR=\"Bilder\"\n", nullptr,
         (home / "Pictures" / "Vornaly").string()},
        {"no file", nullptr, nullptr, nullptr, nullptr, (home / "Pictures" / "Vornaly").string()},
    };
    const char* kept = std::getenv("HOME");
    const std::string keptHome = kept ? kept : "";
    setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.picturesVariable ? setenv("XDG_PICTURES_DIR", c.picturesVariable, 1) : unsetenv("XDG_PICTURES_DIR");
        c.configVariable ? setenv("XDG_CONFIG_HOME", c.configVariable, 1) : unsetenv("XDG_CONFIG_HOME");
        fs::remove(home / ".config" / "user-dirs.dirs");
        fs::remove(config / "user-dirs.dirs");
        if (c.homeFile)
            std::ofstream(home / ".config" / "user-dirs.dirs") << c.homeFile;
        if (c.configFile)
            std::ofstream(config / "user-dirs.dirs") << c.configFile;
        EXPECT_EQ(PicturesFolder(), c.expected);
    }
    unsetenv("XDG_CONFIG_HOME");
    kept ? setenv("HOME", keptHome.c_str(), 1) : unsetenv("HOME");
}

TEST_F(WindowCommands, AnUnchangedPictureIsSavedOnceHoweverLongSIsHeld)
{
    fake.keys = {KEY_S};
    for (int frame = 0; frame < 1000; ++frame) {
        RunFrame();
        renderCursor = SelectBuffer(NEXT)->count;
    }
    std::vector<fs::path> files = Saved();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Notice(), "Already saved as " + files[0].string());

    // Another view is another picture; a file removed is saved again.
    Frame({KEY_SPACE});
    Frame({KEY_S});
    Frame({});
    EXPECT_EQ(Saved().size(), 2u);
    fs::remove(files[0]);
    Frame({KEY_SPACE, KEY_CTRL});
    Frame({KEY_S});
    Frame({});
    EXPECT_EQ(Saved().size(), 2u);
    EXPECT_TRUE(fs::exists(files[0]));
}

TEST_F(WindowCommands, ASaveEndsInBoundedFramesWhileAutoModeKeepsMovingTheView)
{
    // Pans as far as the drag reaches: auto-fit walks back 3 units a frame and starts
    // the drawing again each time.
    for (double pan : {greatestPan, -greatestPan, 5e7}) {
        SCOPED_TRACE(pan);
        Frame({KEY_N});
        document.autoMode = 1;
        document.panX = pan;
        const size_t before = Saved().size();
        frameTime = nextKeyTime + 1;
        fake.keys = {KEY_S};
        int frames = 0;
        do {
            RunFrame();
            fake.keys.clear();
            // The drawing is as quick as can be: every part in each frame.
            renderCursor = SelectBuffer(NEXT)->count;
        } while (Notice() == "Saving..." && ++frames < 100000);
        EXPECT_LT(frames, 1000);
        EXPECT_EQ(Saved().size(), before + 1);
        const std::string notice = Notice();
        ASSERT_EQ(notice.rfind("Saved ", 0), 0u) << notice;
        std::string error;
        std::optional<PngFile> png = PngFile::Read(notice.substr(6), error);
        ASSERT_TRUE(png) << error;
        EXPECT_TRUE(CompositionCode::Read(*png->Text(CompositionCode::pngKeyword), error)) << error;
    }
}

TEST_F(WindowCommands, AFailedReadOfThePixelsGivesAMessage)
{
    fake.readPixelsFails = true;
    Frame({KEY_S});
    Frame({});
    EXPECT_EQ(Notice(), "Could not save: the picture could not be read");
    EXPECT_TRUE(Saved().empty());
}

// The window's way in for a chosen variation: its code, entered as a code is. It goes
// into the history after its parent, Backspace walks back to the parent and → forward
// to it, and a save asked for it is given up when a sibling variation (whose seeds are
// the same) comes before it is drawn.
TEST_F(WindowCommands, AVariationEnteredGoesIntoTheHistoryAndASaveKnowsItFromItsSiblings)
{
    const std::string parent = Shown();
    std::string error;
    std::optional<CompositionCode> shown = CompositionCode::Capture(loadedPictures, error);
    ASSERT_TRUE(shown) << error;
    auto child = [&](int32_t index) {
        const Variation v = MakeVariation(document.Genome(), 2, index, registry->GraphicsCount());
        return shown->WithGenome(v.genome, loadedPictures);
    };
    const CompositionCode first = child(0), second = child(1);
    EXPECT_EQ(EnterPicture(first), "Code shown");
    Frame({});
    const std::string variation = Shown();
    EXPECT_EQ(variation.substr(0, 4), "VN3-");
    EXPECT_TRUE(document.varied);

    Frame({KEY_BACKSPACE});
    EXPECT_EQ(Shown(), parent);
    Frame({KEY_RIGHT});
    EXPECT_EQ(Shown(), variation);

    renderCursor = 0;
    Frame({KEY_S}, false);
    EXPECT_EQ(EnterPicture(second), "Code shown");
    Frame({}, false);
    EXPECT_EQ(Notice(), "Not saved: another picture came before this one was drawn");
    Frame({});
    EXPECT_TRUE(Saved().empty());
}

// V opens the grid of variations on an ImageGrid: the cells arrive as they are drawn,
// each a texture with what changed; a click on one makes it the picture shown, in the
// history after the one it varied, and the grid fills again around it; Backspace walks
// back to the parent under it; Escape closes the grid and gives its textures back.
TEST_F(WindowCommands, VShowsTheVariationsAndAClickTakesOne)
{
    ImageGrid& grid = variationCells.Grid();
    // Frames run, the grid taking every cell arrived as the window would over frames.
    auto waitForCells = [&] {
        for (int i = 0; i < 2000 && grid.Waiting(); ++i) {
            Frame({});
            grid.TakeDeliveries(fake, ImageGrid::cellCount);
            usleep(5000);
        }
        return !grid.Waiting();
    };
    const std::string parent = Shown();
    Frame({KEY_V});
    EXPECT_TRUE(variationCells.Shows());
    EXPECT_EQ(shownGrid, &grid) << "the grid covers the window";
    EXPECT_EQ(grid.Label(VariationCells::middle), "this picture") << "before its picture comes";
    ASSERT_TRUE(waitForCells());
    EXPECT_EQ(grid.Label(VariationCells::middle), "this picture");
    EXPECT_EQ(grid.Marked(), VariationCells::middle) << "its label in the caption's colour";
    for (int cell = 0; cell < ImageGrid::cellCount; ++cell) {
        EXPECT_EQ(grid.State(cell), ImageGrid::CellState::Shown) << cell;
        EXPECT_NE(grid.Texture(cell), 0u) << cell;
    }
    const std::string label = grid.Label(2);
    EXPECT_EQ(label, MakeVariation(document.Genome(), variationCells.Strength(), VariationCells::IndexOf(2),
                                   registry->GraphicsCount())
                         .label);

    // A click on the top-right cell takes its variation (laid out as in a 960 x 900 window:
    // the world's screen is 64 x 48).
    grid.Layout(0, 0, 960, 900, 16);
    const ImageGrid::Rect topRight = grid.CellRect(2);
    fake.mouseX = topRight.x + topRight.width / 2;
    fake.mouseY = topRight.y + topRight.height / 2;
    Frame({KEY_LBUTTON});
    EXPECT_TRUE(document.varied);
    EXPECT_EQ(Notice(), label);
    // The history holds it as taken, in auto mode, which the frames here turn off.
    std::string error;
    std::optional<CompositionCode> entered = CompositionCode::Read(*codeHistory.Current(), error);
    ASSERT_TRUE(entered) << error;
    EXPECT_TRUE(entered->autoMode);
    entered->autoMode = false;
    EXPECT_EQ(entered->Text(), Shown());
    ASSERT_TRUE(waitForCells());
    EXPECT_TRUE(variationCells.Shows());
    Frame({KEY_BACKSPACE});
    EXPECT_EQ(Shown(), parent);
    EXPECT_TRUE(variationCells.Shows()) << "the grid follows the history";

    Frame({KEY_ESCAPE});
    EXPECT_FALSE(variationCells.Shows());
    EXPECT_EQ(shownGrid, nullptr);
    for (int cell = 0; cell < ImageGrid::cellCount; ++cell)
        EXPECT_EQ(grid.Texture(cell), 0u) << cell;
}

// While the variations show they take the frame's input first: the picture beneath
// sees no key but X, the code's Ctrl+C and Ctrl+V, the history's keys and G; no button
// and no wheel. Ctrl and the wheel make the variations bolder or smaller (1..4) instead
// of the parts larger or smaller; a click on the middle or below the cells takes nothing;
// the V that opened the grid, held on, does not close it, and the one that closes it,
// held on, does not open it again.
TEST_F(WindowCommands, OverTheVariationsTheGridTakesTheInputFirst)
{
    Frame({KEY_V});
    ASSERT_TRUE(variationCells.Shows());
    for (int frame = 0; frame < 5; ++frame)
        Frame({KEY_V});
    EXPECT_TRUE(variationCells.Shows()) << "V held on from opening";
    const std::string before = Shown();
    const double zoom = document.zoom, partScale = document.partScale;
    for (int key : {KEY_N, KEY_B, KEY_SPACE, KEY_A, KEY_T, KEY_S, KEY_F, KEY_MBUTTON, KEY_L, KEY_RBUTTON}) {
        Frame({key});
        Frame({});
    }
    fake.wheel = 3;
    Frame({});
    EXPECT_TRUE(variationCells.Shows());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(document.zoom, zoom);
    EXPECT_EQ(variationCells.Strength(), defaultVariationStrength) << "the wheel alone changes nothing";
    EXPECT_FALSE(lineageExplorer.Showing() || lineageExplorer.Searching());
    EXPECT_FALSE(fs::exists(pictures / "Vornaly")) << "S and F save nothing behind the grid";

    const int32_t expected[] = {3, 4, 4, 3, 2, 1, 1};
    const int wheels[] = {1, 1, 1, -1, -1, -1, -1};
    for (size_t i = 0; i < std::size(wheels); ++i) {
        fake.wheel = wheels[i];
        Frame({KEY_CTRL});
        EXPECT_EQ(variationCells.Strength(), expected[i]) << i;
    }
    fake.wheel = 0;
    EXPECT_EQ(document.partScale, partScale);
    EXPECT_EQ(document.zoom, zoom);

    Frame({KEY_CTRL, KEY_C});
    EXPECT_EQ(fake.clipboard, before) << "Ctrl+C copies the code of the picture varied";

    ImageGrid& grid = variationCells.Grid();
    // Every cell drawn and taken, so that a click on one is not refused as still drawn.
    for (int i = 0; i < 2000 && grid.Waiting(); ++i) {
        Frame({});
        grid.TakeDeliveries(fake, ImageGrid::cellCount);
        usleep(5000);
    }
    ASSERT_FALSE(grid.Waiting());
    grid.Layout(0, 0, 960, 900, 16);
    const ImageGrid::Rect middle = grid.CellRect(VariationCells::middle);
    const ImageGrid::Rect first = grid.CellRect(0);
    ASSERT_EQ(grid.CellAt(middle.x + middle.width / 2, middle.y + middle.height / 2), VariationCells::middle);
    const auto click = [&](float x, float y) {
        fake.mouseX = x;
        fake.mouseY = y;
        Frame({KEY_LBUTTON});
        Frame({});
    };
    for (const auto& [x, y] : {std::pair{middle.x + middle.width / 2, middle.y + middle.height / 2},
                               std::pair{first.x + first.width / 2, 950.0f}}) {
        click(x, y);
        EXPECT_EQ(Shown(), before) << x << ", " << y;
    }
    click(first.x + first.width / 2, first.y + first.height / 2);
    EXPECT_NE(Shown(), before) << "a click on a variation takes it";

    Frame({KEY_V});
    EXPECT_FALSE(variationCells.Shows());
    for (int frame = 0; frame < 50; ++frame)
        Frame({KEY_V});
    EXPECT_FALSE(variationCells.Shows()) << "V held on from closing";
    Frame({});
    Frame({KEY_V});
    EXPECT_TRUE(variationCells.Shows());
    Frame({});
    Frame({KEY_ESCAPE});
    EXPECT_FALSE(variationCells.Shows());

    Frame({});
    Frame({KEY_V});
    ASSERT_TRUE(variationCells.Shows());
    fake.keys = {KEY_X};
    frameTime = nextKeyTime + 1;
    EXPECT_TRUE(RunFrame()) << "X still exits";
}

namespace {

// The gallery shown, laid out over a 960 x 900 window, with its page arrived (frames run
// meanwhile, as the window would run them).
void SettleGallery(const std::function<void()>& frame, FakeEngine& fake)
{
    for (int tries = 0; tries < 3000; ++tries) {
        frame();
        ASSERT_NE(shownGrid, nullptr);
        shownGrid->Layout(0, 0, 960, 900, 16);
        shownGrid->TakeDeliveries(fake, ImageGrid::cellCount);
        if (!shownGrid->Waiting() && shownGrid->State(0) == ImageGrid::CellState::Shown)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the gallery's page never arrived";
}

} // namespace

TEST_F(WindowCommands, FSavesAFavouriteThatTheGalleryShowsAndAClickOpensAgain)
{
    const std::string favourite = Shown();
    Frame({KEY_F}, false);
    EXPECT_EQ(Notice(), "Saving...") << "F waits for the parts as S does";
    renderCursor = SelectBuffer(NEXT)->count;
    Frame({});
    std::vector<fs::path> favourites;
    for (const auto& entry : fs::directory_iterator(pictures / "Vornaly" / "Favourites"))
        favourites.push_back(entry.path());
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(Notice(), "Saved as a favourite: " + favourites[0].string());
    EXPECT_EQ(Saved(), std::vector<fs::path>{pictures / "Vornaly" / "Favourites"}) << "nothing beside it";
    std::string error;
    std::optional<PngFile> png = PngFile::Read(favourites[0].string(), error);
    ASSERT_TRUE(png) << error;
    ASSERT_NE(png->Text(CompositionCode::pngKeyword), nullptr);
    EXPECT_EQ(*png->Text(CompositionCode::pngKeyword), favourite);

    Frame({KEY_F});
    Frame({});
    EXPECT_EQ(Notice(), "Already a favourite: " + favourites[0].string());
    Frame({KEY_S});
    Frame({});
    EXPECT_EQ(Saved().size(), 2u) << "S saves the favourite again beside the favourites";

    Frame({KEY_N});
    const std::string other = Shown();
    ASSERT_NE(other, favourite);
    Frame({KEY_G});
    ASSERT_TRUE(GalleryShows());
    SettleGallery([&] { Frame({}); }, fake);
    // The saved picture and the favourite: one picture, two files, in either order.
    EXPECT_EQ(shownGrid->State(1), ImageGrid::CellState::Shown);
    EXPECT_EQ(shownGrid->State(2), ImageGrid::CellState::Unused);
    EXPECT_NE(shownGrid->Texture(0), 0u);
    EXPECT_EQ(Shown(), other) << "the gallery opens over the picture";

    const ImageGrid::Rect first = shownGrid->CellRect(0);
    fake.mouseX = first.x + first.width / 2;
    fake.mouseY = first.y + first.height / 2;
    Frame({KEY_LBUTTON});
    EXPECT_FALSE(GalleryShows());
    EXPECT_EQ(shownGrid, nullptr);
    EXPECT_EQ(Shown(), favourite);
    EXPECT_EQ(Notice(), "Code shown");
    Frame({});
    Frame({KEY_BACKSPACE});
    EXPECT_EQ(Shown(), other) << "the picture the gallery opened over is the one before";
}

TEST_F(WindowCommands, WhileTheGalleryShowsThePictureTakesNoKeyButXAndItsClosingKeyActsOnce)
{
    Frame({KEY_G});
    ASSERT_TRUE(GalleryShows());
    const std::string before = Shown();
    const double zoom = document.zoom;
    for (int key : {KEY_N, KEY_B, KEY_SPACE, KEY_A, KEY_T, KEY_S, KEY_F, KEY_RIGHT, KEY_BACKSPACE, KEY_LBUTTON}) {
        Frame({key});
        Frame({});
    }
    fake.wheel = 3;
    Frame({});
    fake.wheel = 0;
    EXPECT_TRUE(GalleryShows());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(document.zoom, zoom);
    EXPECT_FALSE(fs::exists(pictures / "Vornaly")) << "S and F save nothing behind the gallery";

    Frame({KEY_ESCAPE});
    EXPECT_FALSE(GalleryShows());
    Frame({});

    // G held on from the frame that opened it closes nothing; pressed again it closes, and
    // held on after that it opens nothing until it is released.
    for (int frame = 0; frame < 50; ++frame)
        Frame({KEY_G});
    EXPECT_TRUE(GalleryShows());
    Frame({});
    Frame({KEY_G});
    EXPECT_FALSE(GalleryShows());
    for (int frame = 0; frame < 50; ++frame)
        Frame({KEY_G});
    EXPECT_FALSE(GalleryShows());
    Frame({});
    Frame({KEY_G});
    EXPECT_TRUE(GalleryShows());

    Frame({KEY_G});
    fake.keys = {KEY_X};
    frameTime = nextKeyTime + 1;
    EXPECT_TRUE(RunFrame()) << "X still exits";
}

TEST_F(WindowCommands, GOverTheVariationsLeavesThemForTheGalleryAndVBehindTheGalleryIsNoKey)
{
    Frame({KEY_V});
    ASSERT_TRUE(variationCells.Shows());
    Frame({});
    Frame({KEY_G});
    EXPECT_TRUE(GalleryShows());
    EXPECT_FALSE(variationCells.Shows()) << "one grid at a time";
    Frame({});
    Frame({KEY_V});
    EXPECT_FALSE(variationCells.Shows());
    EXPECT_TRUE(GalleryShows());
}
