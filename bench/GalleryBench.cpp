// The gallery (G) over a folder of 500 saved pictures, with the real engine on an
// offscreen context: the window's frames while the pages are turned as fast as keys
// go (a page every second frame, through all 56), and then one page at a time, each
// left until its nine thumbnails have arrived. Prints the longest frame and the 99th
// percentile (frame handler, render handler and present, as bench_render measures
// them) beside the same window redrawn without the gallery under the same load, the
// processor time of the window's thread in each frame, and how long a page takes to
// fill. Run from the run folder (build/run).

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "state/App.h"
#include "app/FrameLoop.h"
#include "app/PictureSaving.h"
#include "app/ProgramWorld.h"
#include "app/ResourceLoading.h"
#include "app/WindowCommands.h"
#include "fractal/BeginGeneration.h"
#include "fractal/FractalReset.h"
#include "fractal/FrameHandler.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/WindowRequest.h"
#include "engine/sdl/SdlEngine.h"
#include "registry/KIVO.h"
#include "render/ImageGrid.h"
#include "render/Notice.h"
#include "render/RenderFrame.h"
#include "compose/PictureRenderer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int pictureCount = 500;

// What the scripted frames do next.
enum class Phase { Baseline, Open, Fast, Slow, Done };
Phase phase = Phase::Baseline;
int framesRun = 0;
int phaseFrame = 0;
Clock::time_point lastFrame;
std::vector<double> baselineFrames, fastFrames, slowFrames;
// The longest render handler and frame handler, over the gallery's frames.
double longestRenderMs = 0, longestHandlerMs = 0;
uint64_t keptSoFar = 0;
int keptFrames = 0;
// The slow phase: pages turned, when the last turn was, and how long each took to fill.
int slowTurns = 0;
Clock::time_point turnedAt;
std::vector<double> fillMs;
bool waitingForFill = false;

// Processor time of the window's thread in the frame handler and the render handler of
// each gallery frame: what the frame costs the program itself, whatever else runs.
std::vector<double> cpuFrames;
double frameCpuMs = 0;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The frame function: the program's frame on scripted keys.
bool ScriptedFrame()
{
    const auto now = Clock::now();
    // A kept screen waits for the next event (or the grid's poll) instead of presenting:
    // the interval since is the window idling, not a frame drawn.
    const uint64_t kept = static_cast<SdlEngine*>(engine)->FramesKept();
    const bool lastKept = kept != keptSoFar;
    keptSoFar = kept;
    if (framesRun++ > 0 && lastKept) {
        ++keptFrames;
    } else if (framesRun > 1) {
        const double ms = std::chrono::duration<double, std::milli>(now - lastFrame).count();
        if (phase == Phase::Baseline)
            baselineFrames.push_back(ms);
        else if (phase == Phase::Fast)
            fastFrames.push_back(ms);
        else if (phase == Phase::Slow)
            slowFrames.push_back(ms);
    }
    lastFrame = now;
    FrameInput input = FrameInput::Read(*engine);
    input.held.reset();
    ++phaseFrame;
    switch (phase) {
    case Phase::Baseline:
        // The window without the gallery, a notice keeping every frame drawn: the same
        // frames under the same load, for comparison.
        ShowNotice("baseline");
        if (phaseFrame == 150) {
            ClearNotice();
            phase = Phase::Open;
            phaseFrame = 0;
        }
        break;
    case Phase::Open:
        // The picture drawn first, then G.
        if (phaseFrame == 5)
            windowRequests.push_back(WindowRequest::ShowGallery);
        if (phaseFrame > 5 && shownGrid && !shownGrid->Waiting() &&
            shownGrid->State(0) == ImageGrid::CellState::Shown) {
            phase = Phase::Fast;
            phaseFrame = 0;
        }
        break;
    case Phase::Fast:
        // Right pressed every second frame: 56 pages, then back to the first with the wheel.
        if (phaseFrame <= 112)
            input.held.set(KEY_RIGHT, phaseFrame % 2 == 1);
        else if (phaseFrame <= 224 && phaseFrame % 2 == 1)
            input.wheel = 1;
        if (phaseFrame > 224) {
            phase = Phase::Slow;
            phaseFrame = 0;
        }
        break;
    case Phase::Slow:
        if (!waitingForFill) {
            if (slowTurns == 20) {
                phase = Phase::Done;
                break;
            }
            input.held.set(KEY_DOWN);
            ++slowTurns;
            turnedAt = now;
            waitingForFill = true;
        } else if (!shownGrid->Waiting()) {
            fillMs.push_back(MsSince(turnedAt));
            waitingForFill = false;
        }
        break;
    case Phase::Done:
        return true;
    }
    const auto handler = Clock::now();
    const double cpuBefore = ThreadCpuMs();
    RunFrameOn(input);
    frameCpuMs = ThreadCpuMs() - cpuBefore;
    if (phase == Phase::Fast || phase == Phase::Slow)
        longestHandlerMs = std::max(longestHandlerMs, MsSince(handler));
    return false;
}

bool TimedRender()
{
    const auto start = Clock::now();
    const double cpuBefore = ThreadCpuMs();
    const uint64_t versionBefore = shownGrid ? shownGrid->Version() : 0;
    RenderFrame();
    const double ms = MsSince(start);
    if (phase == Phase::Fast || phase == Phase::Slow)
        cpuFrames.push_back(frameCpuMs + ThreadCpuMs() - cpuBefore);
    if (phase == Phase::Fast || phase == Phase::Slow)
        longestRenderMs = std::max(longestRenderMs, ms);
    if (std::getenv("BENCH_TRACE") && ms > 40)
        std::printf("render %.1f ms%s\n", ms,
                    shownGrid && shownGrid->Version() != versionBefore ? " (grid changed)" : "");
    return false;
}

void Report(const char* name, std::vector<double> frames)
{
    if (frames.empty())
        return;
    std::sort(frames.begin(), frames.end());
    const double p99 = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    std::printf("%s: %zu frames, median %.1f ms, 99th percentile %.1f ms, longest %.1f ms\n", name, frames.size(),
                frames[frames.size() / 2], p99, frames.back());
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path pictures = fs::temp_directory_path() / ("vornaly-gallery-bench-" + std::to_string(getpid()));
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    gfxSetFactory(CreateSdlEngine);
    ProgramWorld world;
    engine->System_SetState(STATE_TITLE, "bench_gallery");
    engine->System_SetState(STATE_WINDOWED, true);
    engine->System_SetState(STATE_SCREENWIDTH, 960);
    engine->System_SetState(STATE_SCREENHEIGHT, 960);
    engine->System_SetState(STATE_FPS, framesPerSecond);
    engine->System_SetState(STATE_FRAMEFUNC, ScriptedFrame);
    engine->System_SetState(STATE_RENDERFUNC, TimedRender);
    if (!engine->System_Initiate()) {
        std::fprintf(stderr, "bench_gallery: %s\n", engine->System_GetErrorMessage());
        return 1;
    }
    engine->Resource_AttachPack("Graphics.paq");
    engine->Resource_AttachPack("Sound.paq");
    if (LoadGraphics() || LoadSounds() || registry->GraphicsCount() == 0 || !world.CreateTarget()) {
        std::fprintf(stderr, "bench_gallery: run it from the run folder (pictures, fonts and sounds)\n");
        return 1;
    }
    ChoosePartDrawing(std::getenv("VORNALY_RENDERER"));

    // One 960 x 960 picture with its code, saved as S saves it, then copied into 500
    // files a second apart (one in ten a favourite).
    ResetScene();
    document.Generate(GEN_ALL, {4, 1, 1});
    document.autoLimit = maxItems + 1;
    while (PartCapacity(NEXT) < (1 << 16)) {
        BeginGeneration();
        GrowStep();
    }
    PictureRenderer::FitView(960, 960);
    // The picture stays as it is: no generation begins by itself behind the gallery.
    document.autoLimit = PartCapacity(NEXT);
    document.autoMode = 0;
    renderCursor = 0;
    while (renderCursor < SelectBuffer(NEXT)->count)
        RenderFrame();
    std::string error;
    const auto first = SaveTargetPicture(PicturesFolder(), ShownCode(), std::time(nullptr), error);
    if (!first) {
        std::fprintf(stderr, "bench_gallery: %s\n", error.c_str());
        return 1;
    }
    fs::create_directories(FavouritesFolder(PicturesFolder()));
    const auto newest = fs::last_write_time(*first);
    for (int i = 1; i < pictureCount; ++i) {
        const fs::path folder = i % 10 == 0 ? fs::path(FavouritesFolder(PicturesFolder())) : fs::path(PicturesFolder());
        const fs::path copy = folder / ("copy-" + std::to_string(i) + ".png");
        fs::copy_file(*first, copy);
        fs::last_write_time(copy, newest - std::chrono::seconds(i));
    }
    std::printf("GL renderer %s; %d pictures of %ju bytes in %s\n", engine->Gfx_GetRenderer().c_str(), pictureCount,
                static_cast<uintmax_t>(fs::file_size(*first)), pictures.c_str());

    nextKeyTime = 0;
    const auto start = Clock::now();
    engine->System_Start();
    std::printf("%d frames in %.2f s (%d kept the screen and idled, not counted below)\n", framesRun,
                MsSince(start) / 1000, keptFrames);
    Report("the window without the gallery, redrawn every frame", baselineFrames);
    Report("turning a page every second frame (56 pages and back)", fastFrames);
    Report("one page at a time, each until its thumbnails arrived", slowFrames);
    Report("processor time of the window's thread in both handlers, per gallery frame", cpuFrames);
    std::printf("longest frame handler %.1f ms, longest render handler %.1f ms\n", longestHandlerMs, longestRenderMs);
    if (!fillMs.empty()) {
        std::sort(fillMs.begin(), fillMs.end());
        std::printf("a page fills (nine 960 x 960 PNGs read and shrunk on the worker) in %.0f ms median, %.0f ms "
                    "longest, over %zu pages\n",
                    fillMs[fillMs.size() / 2], fillMs.back(), fillMs.size());
    }
    ResetWindowCommands();
    engine->System_Shutdown();
    fs::remove_all(pictures);
    return 0;
}
