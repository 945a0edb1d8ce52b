/*
 * Answers the command line, then runs the program: RunProgram seeds the random streams, creates
 * the engine and reads the window scale, and StartUp configures and initiates the engine before it
 * loads the packs, fonts, pictures and sounds. StartUp then creates the render target and the
 * first composition. The frame loop runs only when StartUp succeeds, but shutdown and the engine's
 * release follow whenever the engine was created. Any failure during start-up shows one message
 * box and falls through to that shutdown.
 */
#include "app/Startup.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "state/App.h"
#include "app/FrameLoop.h"
#include "app/ResourceLoading.h"
#include "app/UserPictures.h"
#include "fractal/RandomStreams.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "render/Overlays.h"
#include "render/RenderFrame.h"
#include "drawing/gfxSprite.h"

namespace {

// One line for every option and every key of the window.
constexpr const char* kHelp = R"(usage: vornaly [--help | --version]
Grows pictures out of small images in a window. Takes its packs and pictures from the
working folder when they are there, otherwise from the installed share/vornaly/.

Options:
  -h, --help          print this help and exit
  --version           print the version and exit

Keys and mouse in the window:
  N                   new composition
  B                   new colours
  Tab                 next generation (once generations have 20000 parts or more and it fits in memory)
  A                   auto mode on: the view fits itself to the picture
  Space               redraw
  I                   show the number of parts, the code and what the next generation will take
  Ctrl+C              copy the code of the picture to the clipboard
  Ctrl+V              show the picture whose code is on the clipboard
  S                   save the picture as PNG into $XDG_PICTURES_DIR/Vornaly (else ~/Pictures/Vornaly)
  Backspace or Left   back to the picture before (the last 100 compositions and colourings)
  Right               forward again
  T                   tone mode on or off: dense light keeps its structure instead of turning white
  Ctrl+B, Shift+B     in tone mode: brighter, darker
  F                   save the picture as S does, into Favourites beside the saved pictures
  G                   gallery of the saved and favourite pictures (wheel or arrows page,
                      a click opens a picture, Escape or G closes)
  V                   variations: the picture amid eight variations; click one to take it
  Ctrl+wheel          over the variations: bolder or smaller variations
  Escape              leave the variations (as V does), or end the lineage shown
  L or middle button  the lineage of the part under the pointer; again climbs; Escape ends it
  X                   exit
  left button held    title and key help
  wheel               zoom
  Ctrl+wheel          larger or smaller parts
  right button drag   move the picture
)";

// Every failure before the frame loop shows one box and goes straight to shutdown.
void ShowError(const char* text, int style)
{
    // The OK button is always added to whatever icon and modality the caller passes.
    engine->System_MessageBox(text, "Error", MB_BUTTONS_OK | style);
}

bool StartUp()
{
    std::string title = std::string(productName) + " - " + makerAddress;
    // The callbacks and every state below must be set before System_Initiate, which builds the
    // window from them.
    engine->System_SetState(STATE_FRAMEFUNC, RunFrame);
    engine->System_SetState(STATE_RENDERFUNC, RenderFrame);
    engine->System_SetState(STATE_TITLE, title.c_str());

    // Full screen makes the logical screen the desktop's size at scale 1. Windowed keeps the
    // logical size and multiplies it by windowScale, truncating: a base of 960 at scale 1.5 gives
    // a 1440-pixel window.
    if (engine->System_MessageBox("Run full screen?", productName, MB_BUTTONS_YESNO) == ANSWER_YES) {
        int width = 0, height = 0;
        engine->System_GetDesktopSize(&width, &height);
        baseWidth = width;
        baseHeight = height;
        engine->System_SetState(STATE_WINDOWED, false);
        engine->System_SetState(STATE_SCREENWIDTH, static_cast<int>(baseWidth));
        engine->System_SetState(STATE_SCREENHEIGHT, static_cast<int>(baseHeight));
        windowScale = 1.0;
    } else {
        engine->System_SetState(STATE_WINDOWED, true);
        engine->System_SetState(STATE_SCREENWIDTH, static_cast<int>(baseWidth * windowScale));
        engine->System_SetState(STATE_SCREENHEIGHT, static_cast<int>(baseHeight * windowScale));
    }

    engine->System_SetState(STATE_SCREENBPP, 32);
    engine->System_SetState(STATE_USESOUND, true);
    engine->System_SetState(STATE_SHOWSPLASH, false);
    engine->System_SetState(STATE_ZBUFFER, false);
    engine->System_SetState(STATE_FPS, framesPerSecond);
    engine->System_SetState(STATE_HIDEMOUSE, true);
    engine->System_SetState(STATE_TEXTUREFILTER, true);

    // The engine's own error text is shown system-modal, since there may be no window for it to
    // belong to.
    if (!engine->System_Initiate()) {
        ShowError(engine->System_GetErrorMessage(), MB_ICON_ERROR | MB_SYSTEM_MODAL);
        return false;
    }

    // The registry must exist before LoadGraphics, which treats a missing registry as a failed
    // load.
    registry = new KIVO();
    registry->reducedRemoval = true;

    // The title, help and part count need the pack's fonts: without them the program
    // would run mute, so a missing or unusable font is a failed load like a picture.
    bool graphicsPack = engine->Resource_AttachPack("Graphics.paq");
    // A missing pack is only reported here; the failure comes on the next line, so its message
    // precedes the box.
    if (!graphicsPack)
        ReportFile("Graphics.paq", "missing, or not a pack that can be read");
    // LoadGraphics runs even without the pack, since it is evaluated first. Short-circuiting means
    // only the first unusable font is reported.
    if (LoadGraphics() || !graphicsPack || !FontUsable(bigFont, "graphics\\font.fnt") ||
        !FontUsable(smallFont, "graphics\\fontsmall.fnt")) {
        ShowError("Can't load graphics.", MB_ICON_ERROR);
        return false;
    }
    // User pictures are registered after the bundled ones, so their blend modes and fingerprint
    // entries follow them.
    LoadUserPictures();
    // Drawn as a format: a per cent sign in the folder's name is doubled.
    std::string folder;
    // For example, a folder "a%b" becomes "a%%b".
    for (char c : UserPictureFolder())
        folder += c == '%' ? std::string("%%") : std::string(1, c);
    noPicturesText = "No pictures yet: put PNG files into pix/ beside the program, or into\n" + folder +
                     ", or drop them onto this window.";
    // A missing sound pack is only reported; LoadSounds alone decides whether start-up fails.
    if (!engine->Resource_AttachPack("Sound.paq"))
        ReportFile("Sound.paq", "missing, or not a pack that can be read");
    if (LoadSounds()) {
        ShowError("Can't load sounds.", MB_ICON_ERROR);
        return false;
    }

    // The target has the logical size, not the window's, so the scene is drawn at base size and
    // the sprite shows it scaled.
    renderTarget = engine->Target_Create(static_cast<int>(baseWidth), static_cast<int>(baseHeight), false);
    targetSprite = new gfxSprite(engine->Target_GetTexture(renderTarget), 0, 0, static_cast<float>(baseWidth),
                                 static_cast<float>(baseHeight));
    // getenv gives null when the variable is unset.
    ChoosePartDrawing(std::getenv("VORNALY_RENDERER"));

    // The first composition is generated before System_Start, so the first frame already has a
    // picture to draw.
    ResetScene();
    document.Generate(GEN_ALL);
    PlaySoundCues();
    return true;
}

} // namespace

const char* ProgramVersion()
{
    return VORNALY_VERSION;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    // Flags are only collected here. When both are given, help wins over version, and an unknown
    // argument anywhere ends the parse with code 2. "-x" is called an option and "x" an argument.
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            std::fprintf(err, "vornaly: unknown %s '%s'; vornaly --help lists the options\n",
                         argument.starts_with('-') ? "option" : "argument", argument.c_str());
            return 2;
        }
    }
    if (help)
        std::fputs(kHelp, out);
    else if (version)
        std::fprintf(out, "vornaly %s\n", ProgramVersion());
    else
        return std::nullopt;
    return 0;
}

int RunProgram()
{
    // Seeded from the wall clock in seconds, so two runs within one second share their random
    // streams.
    SeedRuntimeRandom(static_cast<uint32_t>(std::time(nullptr)));
    engine = gfxCreate(GFX_VERSION);
    // Without an engine nothing is shown and the exit code is still 0.
    if (!engine)
        return 0;
    // Read before StartUp, whose windowed size depends on it.
    windowScale = WindowScale();

    if (StartUp())
        engine->System_Start();

    // Runs after a failed StartUp too. Clearing engine afterwards makes ReportFile a no-op.
    engine->System_Shutdown();
    engine->Release();
    engine = nullptr;
    return 0;
}
