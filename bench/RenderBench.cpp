// Drawing speed of the renderer with the real engine on an offscreen context: parts
// per second drawn into the 960 x 960 target for real compositions of 2^16 and 2^20
// parts at the part size auto mode gives, and the longest frame (frame handler, render
// handler and present) while a 2^20-part generation grows and draws, and again after
// new colours restart the growth from the first generation, both also in tone mode.
// Beside each composition,
// the cost of a part with rasterisation off; last, the peak memory with 2^24 parts.
// Run from the run folder (it needs pix/ and the packs): build/run.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "state/App.h"
#include "app/FrameLoop.h"
#include "app/ProgramWorld.h"
#include "app/ResourceLoading.h"
#include "fractal/FractalReset.h"
#include "fractal/FrameHandler.h"
#include "fractal/BeginGeneration.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/ToneMode.h"
#include "engine/sdl/SdlEngine.h"
#include "registry/KIVO.h"
#include "render/PartDrawing.h"
#include "render/RenderFrame.h"
#include "render/TonePass.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"
#include "compose/PictureRenderer.h"
#include "tests/kit/DrawPartsWithSprites.h"

namespace {

using Clock = std::chrono::steady_clock;

// A two-transform composition grown until NEXT holds `parts` parts, without budget.
void GrowTo(int32_t parts)
{
    ResetScene();
    document.Generate(GEN_ALL, {4, 1, 1});
    document.autoLimit = maxItems + 1;
    while (PartCapacity(NEXT) < parts) {
        BeginGeneration();
        GrowStep();
    }
}

// CPU time of this process, in seconds.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Draws all of NEXT with rasterisation off: what each part costs before a pixel is
// filled, three ways: in one run (no watch), in budgeted runs as the window draws them
// (a fresh watch per call, as each frame has), and one sprite per part (the reference
// path: sprite, colour, quad batch). "GL" is the time spent inside the engine's GL calls
// for runs of parts (upload, draw, the wait for the draw: on a software renderer the
// driver's vertex work); "own" is the rest, the program's own time per part: DrawParts,
// the palette and pictures, the engine's bookkeeping.
void DrawWithoutRasterisation(const char* name)
{
    auto* sdl = static_cast<SdlEngine*>(engine);
    const double parts = SelectBuffer(NEXT)->count;
    const float zoom = static_cast<float>(document.zoom);
    enum Way { kOneRun, kBudgeted, kSprites };
    for (Way way : {kOneRun, kBudgeted, kSprites}) {
        renderCursor = 0;
        engine->Gfx_BeginScene(renderTarget);
        engine->Gfx_SetTransform(0, 0, 0, 0, 0, zoom, zoom);
        sdl->DiscardRasterization(true);
        const double gl = sdl->PartsGlSeconds();
        const double cpu = ProcessSeconds();
        const auto start = Clock::now();
        int calls = 0;
        do {
            TIX watch;
            watch.Reset();
            watch.Run(true);
            if (way == kOneRun)
                DrawParts(nullptr, zoom);
            else if (way == kBudgeted)
                DrawParts(&watch, zoom);
            else
                DrawPartsWithSprites(nullptr, zoom);
            ++calls;
        } while (renderCursor < SelectBuffer(NEXT)->count);
        engine->Gfx_EndScene();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpuSeconds = ProcessSeconds() - cpu;
        const double glSeconds = sdl->PartsGlSeconds() - gl;
        sdl->DiscardRasterization(false);
        const char* how = way == kOneRun ? "one run" : way == kBudgeted ? "budgeted runs" : "sprites (reference)";
        if (way == kSprites) {
            std::printf("%s, rasterisation off, %s: %.1f ns a part (%.1f ns of CPU time in all threads)\n", name, how,
                        seconds * 1e9 / parts, cpuSeconds * 1e9 / parts);
        } else {
            std::printf("%s, rasterisation off, %s in %d calls: %.1f ns a part = own %.2f ns + GL %.1f ns "
                        "(%.1f ns of CPU time in all threads)\n",
                        name, how, calls, seconds * 1e9 / parts, (seconds - glSeconds) * 1e9 / parts,
                        glSeconds * 1e9 / parts, cpuSeconds * 1e9 / parts);
        }
    }
}

// Draws all of NEXT from its first part, frame by frame as the program does; the
// longest frame's render handler goes to *longestMs, the CPU time of all threads to
// *cpuSeconds (on a busy machine a steadier measure than the time it takes).
void DrawAll(int* frames, double* seconds, double* longestMs, double* cpuSeconds)
{
    const double cpuStart = ProcessSeconds();
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    renderCursor = 0;
    *frames = 0;
    *longestMs = 0;
    auto start = Clock::now();
    do {
        auto frameStart = Clock::now();
        RenderFrame();
        *longestMs = std::max(*longestMs, std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        ++*frames;
    } while (renderCursor < SelectBuffer(NEXT)->count);
    // Reading back waits for the drawing to finish.
    engine->Target_ReadPixels(renderTarget, &pixels, &w, &h);
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    *cpuSeconds = ProcessSeconds() - cpuStart;
}

Clock::time_point lastFrame;
double lastFrameCpu = 0;
double longestFrameMs = 0;
double longestFrameCpuMs = 0;
double longestLevelsMs = 0;
double longestBandMs = 0;
double longestHandlerMs = 0;
double longestRenderMs = 0;
int framesRun = 0;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The program's render function, timed on its own.
bool TimedRender()
{
    auto start = Clock::now();
    RenderFrame();
    longestRenderMs = std::max(longestRenderMs, MsSince(start));
    return false;
}

// Frame function of the growing run: the program's own, plus the interval since the
// previous frame began, which holds the handlers, the present and the wait.
bool TimedUpdate()
{
    auto now = Clock::now();
    const double cpuNow = ProcessSeconds();
    if (framesRun++ > 0) {
        longestFrameMs = std::max(longestFrameMs, std::chrono::duration<double, std::milli>(now - lastFrame).count());
        longestFrameCpuMs = std::max(longestFrameCpuMs, (cpuNow - lastFrameCpu) * 1e3);
    }
    lastFrame = now;
    lastFrameCpu = cpuNow;
    RunFrame();
    // The cost of the last step of each kind stands until the next one.
    longestLevelsMs = std::max(longestLevelsMs, tonePass.levelsMs);
    longestBandMs = std::max(longestBandMs, tonePass.bandMs);
    longestHandlerMs = std::max(longestHandlerMs, MsSince(now));
    bool grown = document.generationsDone == document.generationsBegun && PartCapacity(NEXT) >= (1 << 20);
    return grown && renderCursor >= SelectBuffer(NEXT)->count;
}

// Runs the program's frame loop until the 2^20-part generation is grown and drawn.
void RunLoop(const char* name)
{
    framesRun = 0;
    longestFrameMs = 0;
    longestFrameCpuMs = 0;
    longestLevelsMs = longestBandMs = 0;
    tonePass.levelsMs = tonePass.bandMs = 0;
    longestHandlerMs = 0;
    longestRenderMs = 0;
    auto start = Clock::now();
    engine->System_Start();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %d frames in %.2f s, longest frame %.1f ms (longest frame handler %.1f ms, render %.1f ms; "
                "the most CPU time of all threads in a frame %.1f ms); peak memory %ld MB\n",
                name, framesRun, seconds, longestFrameMs, longestHandlerMs, longestRenderMs, longestFrameCpuMs,
                usage.ru_maxrss / 1024);
    if (toneMode.on)
        std::printf("    tone pass: longest reading of the levels %.1f ms, longest band of %d %.1f ms\n",
                    longestLevelsMs, TonePass::bands, longestBandMs);
}

// The program's own loop, in tone mode or not: a 2^19-part composition on screen, then
// the next generation begins by itself, grows within the budget and is drawn; then new
// colours (B) start the growth again from the first generation, whose few parts are
// drawn at the grown generation's part size, each covering the screen.
void RunFrameLoops(bool tone)
{
    toneMode.on = tone;
    const std::string mode = tone ? "tone mode: " : "";
    GrowTo(1 << 19);
    PictureRenderer::FitView(960, 960);
    renderCursor = SelectBuffer(NEXT)->count;
    // The 2^20-part generation begins by itself; the one after it would wait for Tab.
    document.autoLimit = 1 << 20;
    frameTime = 100;
    nextKeyTime = 0;
    RunLoop((mode + "grow and draw 2^20 parts in the frame loop").c_str());
    ResetScene();
    document.Generate(GEN_PALETTE);
    document.autoMode = 0;
    frameTime = 100;
    nextKeyTime = 0;
    RunLoop((mode + "new colours, regrown to 2^20 parts").c_str());
    toneMode.on = false;
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    gfxSetFactory(CreateSdlEngine);
    ProgramWorld world;
    engine->System_SetState(STATE_TITLE, "bench_render");
    engine->System_SetState(STATE_WINDOWED, true);
    engine->System_SetState(STATE_SCREENWIDTH, 960);
    engine->System_SetState(STATE_SCREENHEIGHT, 960);
    engine->System_SetState(STATE_FPS, framesPerSecond);
    engine->System_SetState(STATE_FRAMEFUNC, TimedUpdate);
    engine->System_SetState(STATE_RENDERFUNC, TimedRender);
    if (!engine->System_Initiate()) {
        std::fprintf(stderr, "bench_render: %s\n", engine->System_GetErrorMessage());
        return 1;
    }
    engine->Resource_AttachPack("Graphics.paq");
    engine->Resource_AttachPack("Sound.paq");
    if (LoadGraphics() || LoadSounds() || registry->GraphicsCount() == 0) {
        std::fprintf(stderr, "bench_render: run it from the run folder (pictures, fonts and sounds)\n");
        return 1;
    }
    if (!world.CreateTarget()) {
        std::fprintf(stderr, "bench_render: can't create the render target\n");
        return 1;
    }

    // The window's choice: on the processor on a software GL, unless VORNALY_RENDERER says.
    ChoosePartDrawing(std::getenv("VORNALY_RENDERER"));
    std::printf("GL renderer %s: parts drawn %s\n", engine->Gfx_GetRenderer().c_str(),
                targetRaster ? "on the processor" : "through GL");
    // Through GL, 2^24 parts take a minute on a software renderer: only with
    // VORNALY_BENCH_ALL set.
    const bool all = targetRaster || std::getenv("VORNALY_BENCH_ALL");
    for (int32_t parts : {1 << 16, 1 << 20, 1 << 24}) {
        if (parts == (1 << 24) && !all)
            continue;
        GrowTo(parts);
        PictureRenderer::FitView(960, 960);
        int frames = 0;
        double seconds = 0, longestMs = 0, cpuSeconds = 0;
        DrawAll(&frames, &seconds, &longestMs, &cpuSeconds);
        std::printf("draw %8d parts: %6.3f s in %4d frames (longest render %.1f ms; %.3f s of CPU time in all "
                    "threads), %8.0f parts/s (part scale %.3f, zoom %.3f)\n",
                    parts, seconds, frames, longestMs, cpuSeconds, parts / seconds, document.partScale, document.zoom);
        if (parts < (1 << 24) && !targetRaster)
            DrawWithoutRasterisation(parts == (1 << 16) ? "draw 2^16 parts" : "draw 2^20 parts");
    }

    RunFrameLoops(false);
    // Both again in tone mode: the parts add up in the float target, whose block levels
    // are read and which the tone pass shows after every frame that drew parts.
    RunFrameLoops(true);

    // The largest generation the program grows, shown: its memory is what the window
    // holds at its fullest (drawing it all takes a minute on a software renderer, and
    // needs no more memory than its first frames).
    GrowTo(1 << 24);
    PictureRenderer::FitView(960, 960);
    renderCursor = 0;
    for (int frame = 0; frame < 50; ++frame)
        RenderFrame();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("2^24 parts grown, 50 frames drawn: peak memory %ld MB\n", usage.ru_maxrss / 1024);

    engine->System_Shutdown();
    return 0;
}
