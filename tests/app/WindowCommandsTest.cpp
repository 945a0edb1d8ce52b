#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FrameLoop.h"
#include "app/PictureSaving.h"
#include "app/ProgramWorld.h"
#include "app/ResourceLoading.h"
#include "app/WindowCommands.h"
#include "fractal/CompositionCode.h"
#include "fractal/FrameHandler.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "support/PngFile.h"
#include "tests/fake/FakeEngine.h"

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
        ResetScene();
        document.Generate(GEN_ALL, {4, 7, 1});
        Frame({});
    }

    void TearDown() override
    {
        fs::permissions(pictures, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(pictures);
        unsetenv("XDG_PICTURES_DIR");
    }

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
    EXPECT_EQ(code->pictures, loadedPictures);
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
    code.pictures.hash ^= 1;
    fake.clipboard = code.Text();
    Frame({KEY_CTRL, KEY_V});
    EXPECT_EQ(document.seeds.transform, 4);
    const std::string notice = Notice();
    EXPECT_NE(notice.find("Made with other pictures"), std::string::npos) << notice;
}

TEST_F(WindowCommands, AClipboardWithoutAValidCodeChangesNothingAndSaysWhy)
{
    std::string code = Shown();
    std::string mistyped = code;
    mistyped[10] = mistyped[10] == 'A' ? 'B' : 'A';
    struct Case {
        std::string clipboard;
        std::string message;
    };
    const Case cases[] = {
        {"", "The clipboard holds no code"},     {" \n", "The clipboard holds no code"},
        {"hello", "This is not a Vornaly code"}, {code.substr(0, 50), "The code is incomplete"},
        {mistyped, "The code is mistyped"},      {std::string(10000, '%'), "This is not a Vornaly code"},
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

TEST_F(WindowCommands, AFailedReadOfThePixelsGivesAMessage)
{
    fake.readPixelsFails = true;
    Frame({KEY_S});
    Frame({});
    EXPECT_EQ(Notice(), "Could not save: the picture could not be read");
    EXPECT_TRUE(Saved().empty());
}
