/*
 * Tests three desktop pieces: how an installation's data folder is chosen, how ResourcePacks looks
 * names up in the working folder and then in that data folder, and how files dropped onto an SDL
 * window reach the program. The data-lookup fixture writes an installation tree and a zipped pack.
 * It then moves the process into an empty work folder, so every relative name starts out missing
 * there. The drop fixture starts the real SDL engine offscreen, then a ProgramWorld. Its teardown
 * frees the world before it shuts the engine down.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "state/App.h"
#include "app/UserPictures.h"
#include "engine/files/DataFolder.h"
#include "engine/Engine.h"
#include "engine/files/ResourcePacks.h"
#include "engine/sdl/SdlEngine.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "drawing/gfxSprite.h"
#include "app/ProgramWorld.h"
#include "tests/kit/OffscreenGl.h"
#include "tests/kit/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Turns loaded bytes into a string, so EXPECT_EQ can compare them with a literal and print them
// readably on failure.
std::string Bytes(std::vector<uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// ---- the data folder of an installation ----

TEST(DataFolder, BesideTheExecutableFirstThenTheBuiltInFolder)
{
    TempFolder folder;
    fs::create_directories(folder.path / "moved/bin");
    fs::create_directories(folder.path / "moved/share/vornaly");
    fs::create_directories(folder.path / "bare/bin");
    fs::create_directories(folder.path / "configured/share/vornaly");
    const std::string root = folder.path.string();
    const std::string builtIn = root + "/configured/share/vornaly";
    struct Case {
        std::string executableFolder, builtIn, expected;
    };
    // The folder relative to the executable wins when it exists (moved); otherwise the built-in
    // folder wins if it exists (bare); otherwise the result is empty. With no executable folder
    // known, only the built-in folder is tried.
    const Case cases[] = {
        {root + "/moved/bin/", builtIn, root + "/moved/share/vornaly"},
        {root + "/bare/bin/", builtIn, builtIn},
        {root + "/bare/bin/", root + "/nowhere", ""},
        {"", builtIn, builtIn},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFolderFor(c.executableFolder, "../share/vornaly", c.builtIn), c.expected) << c.executableFolder;
}

// The lookup over an installation's data folder; no engine runs meanwhile, since
// PhysicsFS is one per process.
class DataLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = (folder.path / "prefix/share/vornaly").string();
        folder.Write("prefix/share/vornaly/pix/installed.png", "installed picture");
        folder.Write("prefix/share/vornaly/both.txt", "from the data folder");
        folder.Write("stage/graphics/font.fnt", "font from the pack");
        // The pack's entries must start at graphics/, so it is made inside the stage.
        std::string command = "cd stage && cmake -E tar cf ../prefix/share/vornaly/Graphics.paq --format=zip graphics";
        // The cd is relative to the current folder, so this runs before the switch to work below.
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::create_directories(folder.path / "work");
        // The working folder is now the empty work, so each lookup falls through to the data
        // folder unless a test writes into work first.
        fs::current_path(folder.path / "work");
    }

    TempFolder folder;
    std::string data;
};

TEST_F(DataLookup, PacksAndPicturesComeFromTheDataFolderWhenTheWorkingFolderLacksThem)
{
    ResourcePacks packs(data);
    ASSERT_TRUE(packs.Ready());
    // Graphics.paq exists only in the data folder, so attaching it by its bare name shows that the
    // pack search falls back there.
    EXPECT_TRUE(packs.Attach("Graphics.paq"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(packs.Load("graphics\\font.fnt", &bytes));
    EXPECT_EQ(Bytes(bytes), "font from the pack");
    // pix is absent from work, so the search lists the installed picture.
    std::vector<gfxFileEntry> found = packs.FindFiles("pix\\*.png");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "installed.png");
    ASSERT_TRUE(packs.Load("pix\\installed.png", &bytes));
    EXPECT_EQ(Bytes(bytes), "installed picture");
    EXPECT_FALSE(packs.Attach("Missing.paq"));
}

TEST_F(DataLookup, TheWorkingFolderKeepsPrecedence)
{
    folder.Write("work/pix/mine.png", "my picture");
    folder.Write("work/both.txt", "from the working folder");
    ResourcePacks packs(data);
    ASSERT_TRUE(packs.Attach("Graphics.paq"));
    // The working folder's pix replaces the installed pictures as a whole.
    std::vector<gfxFileEntry> found = packs.FindFiles("pix\\*.png");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "mine.png");
    std::vector<uint8_t> bytes;
    // both.txt is in both places, and the copy in the working folder wins.
    ASSERT_TRUE(packs.Load("both.txt", &bytes));
    EXPECT_EQ(Bytes(bytes), "from the working folder");
    // Load accepts forward slashes as well as backslashes.
    ASSERT_TRUE(packs.Load("pix/mine.png", &bytes));
    EXPECT_EQ(Bytes(bytes), "my picture");
}

TEST_F(DataLookup, WithoutADataFolderOnlyTheWorkingFolderCounts)
{
    // Without a data folder only work is searched, and it holds neither the pack nor pix.
    ResourcePacks packs;
    EXPECT_FALSE(packs.Attach("Graphics.paq"));
    EXPECT_TRUE(packs.FindFiles("pix\\*.png").empty());
}

// ---- files dropped onto the window ----

// The real engine on SDL's offscreen driver, made the program's engine, with an empty
// registry and the user's data folder in the temporary folder.
class Drop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareOffscreenGl();
        // Points the user's data folder into the temporary folder, so the copies of dropped
        // pictures land under data there.
        setenv("XDG_DATA_HOME", (folder.path / "data").c_str(), 1);
        gfxSetFactory(CreateSdlEngine);
        // gfxCreate builds through the factory set just before it. The cast checks that the result
        // is the SDL engine, since the tests call its SDL-only PushDropEvent and PumpEvents.
        sdl = dynamic_cast<SdlEngine*>(gfxCreate(GFX_VERSION));
        ASSERT_NE(sdl, nullptr);
        sdl->System_SetState(STATE_WINDOWED, true);
        sdl->System_SetState(STATE_SCREENWIDTH, 64);
        sdl->System_SetState(STATE_SCREENHEIGHT, 48);
        ASSERT_TRUE(sdl->System_Initiate()) << sdl->System_GetErrorMessage();
        // The world is created only once the engine has started.
        state = std::make_unique<ProgramWorld>();
    }
    void TearDown() override
    {
        // The world goes first, in the reverse order of SetUp.
        state.reset();
        // sdl may be null if an assertion in SetUp stopped it early.
        if (sdl) {
            sdl->System_Shutdown();
            sdl->Release();
        }
    }

    TempFolder folder;
    SdlEngine* sdl = nullptr;
    std::unique_ptr<ProgramWorld> state;
};

TEST_F(Drop, DroppedPathsAreHandedToOneFrameInOrder)
{
    // Two drops queued before one pump belong to the same frame, and the space in the second path
    // survives intact.
    sdl->PushDropEvent("/somewhere/first.png");
    sdl->PushDropEvent("/somewhere/second file.png");
    EXPECT_TRUE(sdl->PumpEvents());
    EXPECT_EQ(sdl->Input_GetDroppedFiles(),
              (std::vector<std::string>{"/somewhere/first.png", "/somewhere/second file.png"}));
    // Asked again in the same frame, the same paths; the next frame has none.
    EXPECT_EQ(sdl->Input_GetDroppedFiles().size(), 2u);
    // The next pump starts a new frame, which holds no dropped paths.
    sdl->PumpEvents();
    EXPECT_TRUE(sdl->Input_GetDroppedFiles().empty());
}

TEST_F(Drop, GoodPngIsCopiedAndRegisteredAndBadOneRefused)
{
    // An opaque white 6 x 4 picture; its width of 6 is checked on the texture later.
    folder.WritePng("desk/good.png", 6, 4, std::vector<uint8_t>(6 * 4 * 4, 0xFF));
    folder.Write("desk/bad.png", "this is text");
    sdl->PushDropEvent((folder.path / "desk/good.png").c_str());
    sdl->PushDropEvent((folder.path / "desk/bad.png").c_str());
    sdl->PumpEvents();
    // The text file is refused by its content, though its name ends in .png.
    TakeDroppedPictures(sdl->Input_GetDroppedFiles());

    EXPECT_TRUE(fs::exists(folder.path / "data/vornaly/pix/good.png"));
    EXPECT_FALSE(fs::exists(folder.path / "data/vornaly/pix/bad.png"));
    // Only the good picture is registered, so it sits at index 0.
    ASSERT_EQ(registry->GraphicsCount(), 1);
    KIVO_GRAPHICS* picture = registry->GetGraphics(0);
    EXPECT_EQ(picture->name, "good.png");
    EXPECT_NE(picture->sprite->GetTexture(), 0u);
    EXPECT_EQ(sdl->Texture_GetWidth(picture->sprite->GetTexture(), true), 6);
    // A single notice for this frame reports both outcomes, one after the other.
    const char* notice = NoticeForThisFrame();
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(std::string(notice).find("Added good.png"), std::string::npos) << notice;
    EXPECT_NE(std::string(notice).find("Not added: bad.png is not a PNG"), std::string::npos) << notice;
}

} // namespace
