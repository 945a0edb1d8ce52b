/*
 * Tests RunProgram, AnswerCommandLine and ResetProgram against the fake engine, which records each
 * call, state, message box and log line. The fixture sets up a machine on which everything loads.
 * Tests that need another machine build their own FakeEngine, arrange it, run the program, and
 * check that local fake's records. After each run, ResetProgram puts the globals back as they were
 * at load, so the next run starts clean. The command-line tests check the exit code and what goes
 * to standard output and standard error.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "state/App.h"
#include "app/ProgramWorld.h"
#include "support/PngFile.h"
#include "app/Startup.h"
#include "registry/KIVO.h"
#include "drawing/gfxFont.h"
#include "drawing/gfxSprite.h"
#include "tests/kit/FakeEngine.h"

namespace {

// The eight sound files in the order the program loads them.
const char* const soundNames[] = {"sound\\one.mp3", "sound\\iter.mp3", "sound\\a1.mp3", "sound\\a2.mp3",
                                  "sound\\a3.mp3",  "sound\\a4.mp3",   "sound\\a5.mp3", "sound\\a6.mp3"};

// A font description with a glyph for every letter and digit on the atlas `bitmap`.
std::string FontDescription(const char* bitmap)
{
    std::string description = std::string("[GFXFONT]\nBitmap = ") + bitmap + "\n";
    for (const char* range : {"09", "AZ", "az"}) {
        // Walks the three character ranges from first to last code: 10 digits, 26 upper-case and
        // 26 lower-case letters, 62 glyphs in all.
        for (int code = range[0]; code <= range[1]; ++code) {
            char line[64];
            // The code is written in hex, so '0' gives "Char=30,0,0,4,8,0,0": a 4 x 8 glyph at the
            // atlas origin.
            std::snprintf(line, sizeof line, "Char=%x,0,0,4,8,0,0\n", code);
            description += line;
        }
    }
    return description;
}

// The bytes of an 8 x 8 PNG.
std::string AtlasPng()
{
    PngFile png;
    png.width = png.height = 8;
    // Every channel is 255, so the atlas is opaque white.
    png.pixels.assign(8 * 8 * 4, 255);
    std::string error;
    std::vector<uint8_t> bytes = png.Encode(error);
    return std::string(bytes.begin(), bytes.end());
}

// A machine on which everything loads: no pictures, both fonts, all eight sounds.
class StartupTest : public ::testing::Test {
protected:
    FakeEngine fake;

    void SetUp() override
    {
        // Earlier tests change these globals, so each test starts from a 960 base and a scale of
        // 1.
        baseWidth = baseHeight = 960.0;
        windowScale = 1.0;
        // With a scripted search the picture search returns the fake's searchResult, empty here,
        // so no picture is loaded.
        fake.scriptedSearch = true;
        for (const char* name : soundNames)
            fake.files[name] = "mp3";
        fake.files["graphics\\font.fnt"] = FontDescription("font.png");
        fake.files["graphics\\fontsmall.fnt"] = FontDescription("fontsmall.png");
        // Both fonts use the same valid atlas bytes.
        fake.files["graphics\\font.png"] = fake.files["graphics\\fontsmall.png"] = AtlasPng();
        // Stops the main loop after two frames, so RunProgram returns.
        fake.maxFrames = 2;
    }

    static int Count(const FakeEngine& engine, const std::string& call)
    {
        int n = 0;
        for (const std::string& c : engine.calls)
            n += c == call;
        return n;
    }
};

} // namespace

TEST_F(StartupTest, SetsTheStatesInOrderAndRunsTheLoop)
{
    EXPECT_EQ(RunProgram(), 0);
    // The full-screen question comes after the first three states and before the window size is
    // set. The render target is created only after both packs are attached, and Shutdown comes
    // last.
    const std::vector<std::string> expected = {
        "SetState 1",           "SetState 2",           "SetState 7",  "MessageBox",
        "SetState 11",          "SetState 8",           "SetState 9",  "SetState 10",
        "SetState 18",          "SetState 25",          "SetState 12", "SetState 23",
        "SetState 24",          "SetState 13",          "Initiate",    "AttachPack Graphics.paq",
        "AttachPack Sound.paq", "TargetCreate 960x960", "Start",       "Shutdown"};
    EXPECT_EQ(fake.calls, expected);
    EXPECT_EQ(fake.stringStates[STATE_TITLE], "Vornaly - vornaly.art");
    EXPECT_EQ(fake.intStates[STATE_FPS], 50);
    EXPECT_EQ(fake.intStates[STATE_SCREENBPP], 32);
    ASSERT_EQ(fake.messageBoxes.size(), 1u);
    EXPECT_EQ(fake.messageBoxes[0].text, "Run full screen?");
    EXPECT_EQ(fake.messageBoxes[0].caption, "Vornaly");
    EXPECT_EQ(fake.messageBoxes[0].style, MB_BUTTONS_YESNO);
    EXPECT_EQ(fake.framesRun, 2);
    // The program never frees what it made; the test does, while the fake lives.
    ResetProgram();
    EXPECT_EQ(fake.RefCount(), 0) << "every reference taken is given back";
}

TEST_F(StartupTest, WindowSizeFollowsTheDesktop)
{
    struct Case {
        int desktopWidth, desktopHeight;
        double scale;
        int window;
    };
    // The window side is 960 times the scale. Example: 1366x768 has 768 as its smaller side; that
    // is in the 779 to 660 step, so the scale is 0.625 and the side 600. The last case shows that
    // the smaller side counts whether it is the width or the height.
    const Case cases[] = {
        {1920, 1080, 1.0, 960},
        {1280, 1024, 1.0, 960},
        {1366, 768, 0.625, 600},
        {1024, 768, 0.625, 600},
        {800, 600, 0.5, 480},
        {500, 400, 0.5, 480},
        // One row each side of every step: the scale falls by an eighth each 120 pixels
        // of the smaller desktop side below 1020, and never below a 600-pixel side's.
        {1920, 1020, 1.0, 960},
        {1920, 1019, 0.875, 840},
        {1920, 900, 0.875, 840},
        {1920, 899, 0.75, 720},
        {1920, 780, 0.75, 720},
        {1920, 779, 0.625, 600},
        {1920, 660, 0.625, 600},
        {1920, 659, 0.5, 480},
        {1920, 600, 0.5, 480},
        {1920, 599, 0.5, 480},
        {1019, 1920, 0.875, 840},
    };
    for (const Case& c : cases) {
        // Building a fresh fake for each case is what makes RunProgram use it, as the checks on
        // local show. It copies the fixture's files and packs, so only the desktop size differs
        // between cases.
        FakeEngine local;
        local.scriptedSearch = true;
        local.files = fake.files;
        local.packsAvailable = fake.packsAvailable;
        local.maxFrames = 1;
        local.desktopWidth = c.desktopWidth;
        local.desktopHeight = c.desktopHeight;
        baseWidth = baseHeight = 960.0;
        RunProgram();
        SCOPED_TRACE(std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight));
        EXPECT_EQ(windowScale, c.scale);
        EXPECT_TRUE(local.boolStates[STATE_WINDOWED]);
        EXPECT_EQ(local.intStates[STATE_SCREENWIDTH], c.window);
        EXPECT_EQ(local.intStates[STATE_SCREENHEIGHT], c.window);
        // In a window only the scale changes; the base size stays 960.
        EXPECT_EQ(baseWidth, 960.0);
        ResetProgram();
    }
}

TEST_F(StartupTest, FullScreenTakesTheDesktopSize)
{
    fake.messageBoxAnswer = ANSWER_YES;
    fake.desktopWidth = 1366;
    fake.desktopHeight = 768;
    RunProgram();
    EXPECT_FALSE(fake.boolStates[STATE_WINDOWED]);
    EXPECT_EQ(fake.intStates[STATE_SCREENWIDTH], 1366);
    EXPECT_EQ(fake.intStates[STATE_SCREENHEIGHT], 768);
    // Full screen uses the desktop size as the base size, with scale 1, and the render target is
    // made at that size.
    EXPECT_EQ(baseWidth, 1366.0);
    EXPECT_EQ(baseHeight, 768.0);
    EXPECT_EQ(windowScale, 1.0);
    EXPECT_EQ(Count(fake, "TargetCreate 1366x768"), 1);
    ResetProgram();
}

TEST_F(StartupTest, FailuresShowOneMessageAndShutDown)
{
    struct Case {
        const char* name;
        void (*arrange)(FakeEngine&);
        const char* text;
        int style;
        bool soundPackAttached;
        // Named, with the reason, on standard error through the engine's log.
        const char* logged;
    };
    // Every case makes the program show a second message box, after the full-screen question. Only
    // the engine failure is system-modal. Only the sound failure comes after Sound.paq was
    // attached, since a graphics failure stops startup first. For the atlas case the log names the
    // description, not the PNG. A description that has only its Bitmap line also counts as a
    // failure.
    const Case cases[] = {
        {"engine", [](FakeEngine& f) { f.initiateFails = true; }, "No display.", MB_ICON_ERROR | MB_SYSTEM_MODAL, false,
         nullptr},
        {"graphics",
         [](FakeEngine& f) {
             f.searchResult = {{"broken.png", false}};
             f.files["pix\\broken.png"] = "not a png";
         },
         "Can't load graphics.", MB_ICON_ERROR, false, "pix\\broken.png"},
        {"sounds", [](FakeEngine& f) { f.files.erase("sound\\a4.mp3"); }, "Can't load sounds.", MB_ICON_ERROR, true,
         "sound\\a4.mp3"},
        {"folder that cannot be listed", [](FakeEngine& f) { f.searchFails = true; }, "Can't load graphics.",
         MB_ICON_ERROR, false, nullptr},
        {"graphics pack", [](FakeEngine& f) { f.packsAvailable.erase("Graphics.paq"); }, "Can't load graphics.",
         MB_ICON_ERROR, false, "Graphics.paq"},
        {"font description", [](FakeEngine& f) { f.files.erase("graphics\\fontsmall.fnt"); }, "Can't load graphics.",
         MB_ICON_ERROR, false, "graphics\\fontsmall.fnt"},
        {"font atlas", [](FakeEngine& f) { f.files["graphics\\font.png"] = "not a png"; }, "Can't load graphics.",
         MB_ICON_ERROR, false, "graphics\\font.fnt"},
        {"font without digits", [](FakeEngine& f) { f.files["graphics\\font.fnt"] = "[GFXFONT]\nBitmap = font.png\n"; },
         "Can't load graphics.", MB_ICON_ERROR, false, "graphics\\font.fnt"},
    };
    for (const Case& c : cases) {
        FakeEngine local;
        local.scriptedSearch = true;
        local.files = fake.files;
        c.arrange(local);
        baseWidth = baseHeight = 960.0;
        SCOPED_TRACE(c.name);
        // A failure still returns 0 from RunProgram; it shows up as the message, no Start, and
        // Shutdown as the last call.
        EXPECT_EQ(RunProgram(), 0);
        ASSERT_EQ(local.messageBoxes.size(), 2u);
        EXPECT_EQ(local.messageBoxes[1].text, c.text);
        EXPECT_EQ(local.messageBoxes[1].caption, "Error");
        EXPECT_EQ(local.messageBoxes[1].style, c.style);
        EXPECT_EQ(Count(local, "Start"), 0);
        EXPECT_EQ(local.calls.back(), "Shutdown");
        EXPECT_EQ(local.framesRun, 0);
        bool soundPack = false;
        for (const std::string& pack : local.attachedPacks)
            soundPack |= pack == "Sound.paq";
        EXPECT_EQ(soundPack, c.soundPackAttached);
        if (c.logged) {
            bool named = false;
            for (const std::string& line : local.logLines)
                named |= line.find(c.logged) != std::string::npos;
            EXPECT_TRUE(named) << c.logged << " is not named on standard error";
        }
        ResetProgram();
        EXPECT_EQ(local.RefCount(), 0);
    }
}

namespace {

// What AnswerCommandLine printed on its two streams, and what it returned.
struct Answer {
    // Empty when AnswerCommandLine leaves the command line to the program to run.
    std::optional<int> exitCode;
    std::string out, err;
};

std::string Contents(std::FILE* file)
{
    std::string text;
    // The stream was just written, so it is read back from the start; it is closed afterwards, and
    // a temporary file is removed when closed.
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

Answer AnswerFor(std::vector<const char*> args)
{
    // The program name is put first, in the place of argv[0], so the given arguments are the
    // options.
    args.insert(args.begin(), "vornaly");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answer answer;
    answer.exitCode = AnswerCommandLine(static_cast<int>(args.size()), args.data(), out, err);
    answer.out = Contents(out);
    answer.err = Contents(err);
    return answer;
}

} // namespace

TEST(CommandLine, NoArgumentsRunTheProgram)
{
    Answer answer = AnswerFor({});
    EXPECT_FALSE(answer.exitCode.has_value());
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLine, VersionPrintsTheBuildsVersionAndEnds)
{
    Answer answer = AnswerFor({"--version"});
    EXPECT_EQ(answer.exitCode, 0);
    // The version line is the program name, a space and the build's version.
    EXPECT_EQ(answer.out, std::string("vornaly ") + EXPECTED_VERSION + "\n");
    EXPECT_EQ(std::string(ProgramVersion()), EXPECTED_VERSION);
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLine, HelpGivesEveryOptionAndKeyALineAndEnds)
{
    const char* const lines[] = {"-h, --help ", "--version ",  "N ",
                                 "B ",          "Tab ",        "A ",
                                 "Space ",      "I ",          "Ctrl+C ",
                                 "Ctrl+V ",     "S ",          "Backspace or Left ",
                                 "Right ",      "X ",          "left button held ",
                                 "wheel ",      "Ctrl+wheel ", "right button drag ",
                                 "F ",          "G ",          "T ",
                                 "V ",          "Escape ",     "L or middle button "};
    for (const char* flag : {"--help", "-h"}) {
        Answer answer = AnswerFor({flag});
        EXPECT_EQ(answer.exitCode, 0) << flag;
        EXPECT_EQ(answer.err, "") << flag;
        for (const char* line : lines)
            EXPECT_NE(answer.out.find(std::string("\n  ") + line), std::string::npos) << flag << " lacks " << line;
    }
}

TEST(CommandLine, AnythingElseIsRefusedOnStandardError)
{
    for (const char* argument : {"--frobnicate", "-x", "picture.png", "--help=all"}) {
        Answer answer = AnswerFor({argument});
        EXPECT_EQ(answer.exitCode, 2) << argument;
        EXPECT_EQ(answer.out, "") << argument;
        // The refusal quotes the argument and points to vornaly --help. "--help=all" shows that
        // only an exact option is accepted.
        EXPECT_NE(answer.err.find(std::string("'") + argument + "'"), std::string::npos) << answer.err;
        EXPECT_NE(answer.err.find("vornaly --help"), std::string::npos) << answer.err;
    }
    // An unknown argument is refused even beside one that would be answered.
    EXPECT_EQ(AnswerFor({"--version", "--frobnicate"}).exitCode, 2);
}

// Whatever a run leaves in the application state, a reset puts it back as it was at load.
TEST(ProgramReset, PutsTheApplicationStateBackAsAtLoad)
{
    // The first reset clears whatever earlier tests left, so only the values set here are tested.
    ResetProgram();
    baseWidth = 1920;
    baseHeight = 1080;
    windowScale = 0.5;
    renderTarget = 3;
    effectColors = 4;
    effectIteration = 5;
    effectCompositions[5] = 6;
    ResetProgram();
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(baseWidth, 960.0);
    EXPECT_EQ(baseHeight, 960.0);
    EXPECT_EQ(windowScale, 1.0);
    EXPECT_EQ(renderTarget, 0u);
    EXPECT_EQ(effectColors, 0u);
    EXPECT_EQ(effectIteration, 0u);
    for (HEFFECT effect : effectCompositions)
        EXPECT_EQ(effect, 0u);
}
