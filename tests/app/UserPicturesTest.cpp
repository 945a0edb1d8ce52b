/*
 * Tests the loading of the user's own PNG pictures from a folder under the XDG data home, and the
 * taking of dropped files into that folder. Each test points XDG_DATA_HOME at a fresh temporary
 * tree and builds a new ProgramWorld. It then checks the registry's graphics, the folder's files,
 * the fake engine's textures and log lines, and the notice of the next frame. The cases cover
 * where the folder is, order and blend of registered pictures, refusal of unusable or oversized
 * files, alpha-weighted scaling down, the decoded-size budget, and how long a notice lasts.
 */
#include "app/UserPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "state/App.h"
#include "registry/KIVO.h"
#include "render/Notice.h"
#include "drawing/gfxSprite.h"
#include "app/ProgramWorld.h"
#include "app/ResourceLoading.h"
#include "fractal/PictureSetFingerprint.h"
#include "tests/kit/FakeEngine.h"

#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a temporary folder holding the user's data home (XDG_DATA_HOME) and
// a place the dropped files come from, with the fake engine and an empty registry.
class UserPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array;
        // if it fails, the fatal assertion ends SetUp and gtest skips the test body.
        char pattern[] = "/tmp/vornaly-user-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Mirrors the "<data home>/vornaly/pix" layout that the first test checks, so tests can
        // look at the folder without asking the code under test.
        userFolder = root / "data" / "vornaly" / "pix";
        fs::create_directories(root / "desk");
        // Set before the world is made, and with overwrite on, so nothing in the run sees the real
        // user's data home.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        state = std::make_unique<ProgramWorld>();
    }
    void TearDown() override
    {
        // The world goes before its files: it is released first, then the whole temporary tree is
        // removed.
        state.reset();
        fs::remove_all(root);
    }
    static void WritePng(const fs::path& path, int width, int height)
    {
        // Every byte is 0x80, so each pixel is RGBA (128,128,128,128); the row stride is width * 4
        // for four channels, and stbi_write_png returns 0 on failure.
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0x80);
        ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4), 0) << path;
    }
    static void WriteFile(const fs::path& path, const std::string& bytes)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are on disk when the next line runs.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::vector<std::string> RegisteredNames() const
    {
        std::vector<std::string> names;
        // Walks the registry by index, so the names come in registration order, which the order
        // assertions depend on.
        for (int i = 0; i < registry->GraphicsCount(); ++i)
            names.push_back(registry->GetGraphics(i)->name);
        return names;
    }
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(userFolder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no set order, hence the sort.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The notice of the next frame, or "<none>".
    static std::string Notice()
    {
        // Each call counts as one frame of the notice, as the last test shows, so a test reads it
        // once per frame it wants to check.
        const char* text = NoticeForThisFrame();
        return text ? text : "<none>";
    }

    // Declared before the world, so the fake engine is built first and outlives it.
    FakeEngine fake;
    std::unique_ptr<ProgramWorld> state;
    fs::path root;
    fs::path userFolder;
};

TEST_F(UserPicturesTest, FolderFollowsXdgDataHomeElseHome)
{
    struct Case {
        const char* dataHome;
        const char* home;
        const char* expected;
    };
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rule says.
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/vornaly/pix"},
        {nullptr, "/home/u", "/home/u/.local/share/vornaly/pix"},
        {"", "/home/u", "/home/u/.local/share/vornaly/pix"},
        {"relative/data", "/home/u", "/home/u/.local/share/vornaly/pix"},
        {nullptr, nullptr, ""},
    };
    // HOME is kept so it can be put back after the cases change it.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        // Each case either sets or unsets the variable; a null field means unset, while "" sets it
        // empty, and the empty value falls back to HOME like unset does.
        c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(UserPictureFolder(), c.expected) << (c.dataHome ? c.dataHome : "unset");
    }
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(UserPicturesTest, FolderPicturesComeAfterTheOthersAndBrokenOnesAreSkipped)
{
    fs::create_directories(userFolder);
    // Only files ending in .png, in either case, are taken: skipped.jpg holds a valid PNG yet is
    // not loaded, while A.PNG is.
    WritePng(userFolder / "b.png", 12, 8);
    WritePng(userFolder / "A.PNG", 5, 9);
    WriteFile(userFolder / "broken.png", "not a picture at all");
    WritePng(userFolder / "skipped.jpg", 4, 4);
    // A graphic registered beforehand stays first; the user's pictures are appended after it, at
    // indexes 1 and 2.
    registry->AddGraphics("shipped.png", 0, 0, 0, 1, 1, 0, 0, 0);

    // Returns only the pictures it loaded (2), not the registry total (3); broken.png is left out
    // and named in one log line.
    EXPECT_EQ(LoadUserPictures(), 2);
    // Compositions refer to pictures by position, so their fingerprint counts these too.
    EXPECT_EQ(loadedPictures.count, 2u);
    ASSERT_EQ(RegisteredNames(), (std::vector<std::string>{"shipped.png", "A.PNG", "b.png"}));
    // The blend modes alternate on from the pictures before them.
    KIVO_GRAPHICS* a = registry->GetGraphics(1);
    EXPECT_EQ(a->sprite->quad.blend, BLEND_ALPHA);
    EXPECT_EQ(registry->GetGraphics(2)->sprite->quad.blend, BLEND_ADDITIVE);
    // A.PNG was written 5 x 9, so hotX = 5 / 2 = 2 in integer arithmetic; the 7-case test below
    // checks the same width / 2 rule.
    EXPECT_EQ(a->sprite->width, 5.0f);
    EXPECT_EQ(a->sprite->height, 9.0f);
    EXPECT_EQ(a->sprite->hotX, 2.0f);
    EXPECT_TRUE(fake.textures.at(a->sprite->GetTexture()).mipmap);
    ASSERT_EQ(fake.logLines.size(), 1u);
    EXPECT_NE(fake.logLines[0].find("broken.png"), std::string::npos);
}

TEST_F(UserPicturesTest, MissingFolderRegistersNothing)
{
    // Loading with no folder registers nothing and does not create the folder.
    EXPECT_EQ(LoadUserPictures(), 0);
    EXPECT_EQ(registry->GraphicsCount(), 0);
    EXPECT_FALSE(fs::exists(userFolder));
}

TEST_F(UserPicturesTest, DroppedPngIsCopiedUnderAFreeNameAndRegistered)
{
    // A file of that name is there already and must stay as it is.
    fs::create_directories(userFolder);
    // Stands in for an existing user file with the same name as the drop, to force the free-name
    // rule: leaf.png is taken, so the copy becomes leaf-2.png.
    WriteFile(userFolder / "leaf.png", "the user's own file");
    WritePng(root / "desk" / "leaf.png", 6, 4);
    TakeDroppedPictures({(root / "desk" / "leaf.png").string()});
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"leaf-2.png", "leaf.png"}));
    EXPECT_EQ(ReadFile(userFolder / "leaf.png"), "the user's own file");
    EXPECT_EQ(ReadFile(userFolder / "leaf-2.png"), ReadFile(root / "desk" / "leaf.png"));
    ASSERT_EQ(RegisteredNames(), (std::vector<std::string>{"leaf-2.png"}));
    EXPECT_EQ(registry->GetGraphics(0)->sprite->width, 6.0f);
    // The notice names the file under its new name, not the dropped one.
    EXPECT_EQ(Notice(), "Added leaf-2.png to your pictures; press N for a new composition");
}

TEST_F(UserPicturesTest, FolderIsMadeWhenMissing)
{
    // No folder exists yet here; the first accepted drop creates it.
    WritePng(root / "desk" / "sun.png", 3, 3);
    TakeDroppedPictures({(root / "desk" / "sun.png").string()});
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sun.png"}));
}

TEST_F(UserPicturesTest, UnusableFilesAreRefusedWithAWordOnScreen)
{
    WritePng(root / "desk" / "good.png", 8, 8);
    std::string png = ReadFile(root / "desk" / "good.png");
    // Drops the last 20 bytes, so the file keeps a PNG's opening bytes but loses its end; it is
    // reported as damaged rather than as not a PNG.
    WriteFile(root / "desk" / "cut.png", png.substr(0, png.size() - 20));
    WriteFile(root / "desk" / "notes.png", "plain text, not a picture");
    // A directory named like a PNG and a path that does not exist both give "is not a file".
    fs::create_directories(root / "desk" / "folder.png");
    struct Case {
        const char* file;
        const char* notice;
    };
    const Case cases[] = {
        {"notes.png", "Not added: notes.png is not a PNG"},
        {"cut.png", "Not added: cut.png is a damaged PNG"},
        {"folder.png", "Not added: folder.png is not a file"},
        {"missing.png", "Not added: missing.png is not a file"},
    };
    for (const Case& c : cases) {
        TakeDroppedPictures({(root / "desk" / c.file).string()});
        EXPECT_EQ(Notice(), c.notice);
    }
    EXPECT_EQ(registry->GraphicsCount(), 0);
    // Refused drops never create the folder.
    EXPECT_FALSE(fs::exists(userFolder));
}

TEST_F(UserPicturesTest, GoodAndBadDroppedTogetherAddTheGoodAndNameTheBad)
{
    WritePng(root / "desk" / "good.png", 8, 8);
    WriteFile(root / "desk" / "bad.png", "nothing like a PNG");
    WriteFile(root / "desk" / "worse.png", "");
    // Bad comes first in the list, so its reason is the one spelled out; the empty worse.png is
    // counted only as "(and 1 more)".
    TakeDroppedPictures({(root / "desk" / "bad.png").string(), (root / "desk" / "good.png").string(),
                         (root / "desk" / "worse.png").string()});
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"good.png"}));
    EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"good.png"}));
    EXPECT_EQ(Notice(), "Added good.png to your pictures; press N for a new composition. Not added: bad.png is not "
                        "a PNG (and 1 more)");
}

TEST_F(UserPicturesTest, PictureLargerThanTheLimitIsRefused)
{
    // One pixel over the side limit; the 4096 x 4096 case below loads, so a side equal to the
    // limit is accepted.
    WritePng(root / "desk" / "wide.png", static_cast<int>(maxUserPictureSide) + 1, 1);
    TakeDroppedPictures({(root / "desk" / "wide.png").string()});
    EXPECT_EQ(Notice(), "Not added: wide.png is over 4096 pixels wide or high");
    EXPECT_EQ(registry->GraphicsCount(), 0);
}

// Parts are drawn small: a picture larger than the loaded side is loaded scaled down,
// its shape kept, while its size and fingerprint stay those of the file, as codes know it.
TEST_F(UserPicturesTest, LargePicturesAreLoadedScaledDownToTheLoadedSide)
{
    struct Case {
        int width, height;
        int loadedWidth, loadedHeight;
    };
    // The longer side is scaled to 1024 and the other in proportion: 1000 x 3000 gives 1000 * 1024
    // / 3000 = 341.3, so 341; 3000 x 1 keeps a height of 1; sides up to 1024 are left as they are.
    const Case cases[] = {
        {4096, 4096, 1024, 1024}, {4096, 1024, 1024, 256},  {1000, 3000, 341, 1024}, {3000, 1, 1024, 1},
        {1025, 1025, 1024, 1024}, {1024, 1024, 1024, 1024}, {640, 480, 640, 480},
    };
    fs::create_directories(userFolder);
    PictureSetFingerprint files;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Names a.png, b.png, ... sort in case order and the registry starts empty, so registry
        // index i is cases[i].
        const std::string name = std::string(1, static_cast<char>('a' + i)) + ".png";
        WritePng(userFolder / name, cases[i].width, cases[i].height);
        const std::string bytes = ReadFile(userFolder / name);
        // The fingerprint is built from the file's bytes; the checks at the end show the loaded
        // set hashes the files, not the scaled textures.
        files.Add(name, bytes.data(), bytes.size());
    }
    ASSERT_EQ(LoadUserPictures(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(LoadedSize(c.width, c.height), std::pair(c.loadedWidth, c.loadedHeight));
        // The texture holds the picture scaled down; its parts are drawn at the file's size,
        // the whole texture across them.
        const gfxSprite* sprite = registry->GetGraphics(static_cast<int>(i))->sprite;
        EXPECT_EQ(fake.Texture_GetWidth(sprite->GetTexture(), true), c.loadedWidth);
        EXPECT_EQ(fake.Texture_GetHeight(sprite->GetTexture(), true), c.loadedHeight);
        EXPECT_EQ(sprite->width, static_cast<float>(c.width));
        EXPECT_EQ(sprite->height, static_cast<float>(c.height));
        EXPECT_EQ(sprite->hotX, static_cast<float>(c.width / 2));
        EXPECT_FLOAT_EQ(sprite->quad.v[2].tx, 1.0f);
        EXPECT_FLOAT_EQ(sprite->quad.v[2].ty, 1.0f);
    }
    EXPECT_EQ(loadedPictures.count, files.count);
    EXPECT_EQ(loadedPictures.hash, files.hash);
}

// Scaling down takes the mean over the stretch each pixel covers, also for ratios that
// are not whole, with colours weighted by alpha: a transparent texel lends no colour.
TEST_F(UserPicturesTest, ScalingDownAveragesByAreaWithColoursWeightedByAlpha)
{
    struct Case {
        const char* what;
        int width, height, toWidth, toHeight;
        std::vector<uint8_t> rgba, expected;
    };
    // Case one: alpha is (255 + 0 + 0 + 0) / 4 = 63.75, so 64, and only the opaque red adds
    // colour. Case two: each output covers 1.5 inputs, (0 + 0.5 * 90) / 1.5 = 30 and (0.5 * 90 +
    // 180) / 1.5 = 150.
    const Case cases[] = {
        {"one opaque red beside three transparent greens",
         2,
         2,
         1,
         1,
         {255, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0},
         {255, 0, 0, 64}},
        {"three columns into two",
         3,
         1,
         2,
         1,
         {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255},
         {30, 30, 30, 255, 150, 150, 150, 255}},
        {"half covered by a half-transparent white", 2, 1, 1, 1, {255, 255, 255, 128, 0, 0, 0, 0}, {255, 255, 255, 64}},
        {"fully transparent", 2, 1, 1, 1, {10, 20, 30, 0, 40, 50, 60, 0}, {0, 0, 0, 0}},
    };
    // Case three: alpha (128 + 0) / 2 = 64 and colour white. Case four has no alpha weight at all,
    // and comes out all zero rather than keeping the stored colours.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScaledDown(c.rgba, c.width, c.height, c.toWidth, c.toHeight), c.expected);
    }
}

// Decoded, the user's pictures stay within the budget: the files past it are not
// loaded, and are named on standard error and on screen; a later, smaller one that
// fits is loaded, and pictures dropped later count against the same budget.
TEST_F(UserPicturesTest, PicturesPastTheBudgetAreLeftOutAndNamed)
{
    fs::create_directories(userFolder);
    WritePng(userFolder / "a.png", 20, 20);
    WritePng(userFolder / "b.png", 20, 20);
    WritePng(userFolder / "c.png", 20, 20);
    WritePng(userFolder / "d.png", 5, 5);
    // a and b (1600 bytes each) and d (100) fit; c does not.
    const uint64_t budget = 2 * 1600 + 150;

    // Decoded RGBA is width * height * 4 bytes: a takes 1600 and b brings the total to 3200; c
    // would reach 4800, over 3350, so it is left out; d brings it to 3300.
    EXPECT_EQ(LoadUserPictures(budget), 3);
    EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"a.png", "b.png", "d.png"}));
    ASSERT_EQ(fake.logLines.size(), 1u);
    EXPECT_NE(fake.logLines[0].find("Left out"), std::string::npos) << fake.logLines[0];
    EXPECT_NE(fake.logLines[0].find("c.png"), std::string::npos) << fake.logLines[0];
    const std::string notice = Notice();
    // rfind with position 0 is a starts-with check: the notice must open with the left-out name.
    EXPECT_EQ(notice.rfind("Left out c.png", 0), 0u) << notice;

    WritePng(root / "desk" / "e.png", 20, 20);
    WritePng(root / "desk" / "f.png", 2, 2);
    // The drop counts against what is already loaded (3300): e would reach 4900 and is refused,
    // while f adds 2 * 2 * 4 = 16 and fits at 3316.
    TakeDroppedPictures({(root / "desk" / "e.png").string(), (root / "desk" / "f.png").string()}, budget);
    EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"a.png", "b.png", "d.png", "f.png"}));
    // A refused drop is not copied into the folder either.
    EXPECT_FALSE(fs::exists(userFolder / "e.png"));
    EXPECT_NE(Notice().find("Not added: e.png would take your pictures over"), std::string::npos);
}

TEST_F(UserPicturesTest, NoticeShowsForAFewSecondsAsGivenButForControlCharacters)
{
    // The newline comes back as '?' while '%' is kept as it is.
    ShowNotice("100% sure\nnext");
    const char* text = NoticeForThisFrame();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "100% sure?next");
    // The first read and noticeFrames - 1 more all show the notice, so it lasts exactly
    // noticeFrames reads.
    for (int frame = 1; frame < noticeFrames; ++frame)
        ASSERT_NE(NoticeForThisFrame(), nullptr) << frame;
    EXPECT_EQ(NoticeForThisFrame(), nullptr);
}

} // namespace
