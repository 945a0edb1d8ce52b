// Growth speed of the generation step: a two-transform composition grown to its
// 2^24-part generation through BeginGeneration and GrowStep, in frames of the real
// 20 ms budget, then the same growth without budget. Beside them, in the same run, the
// same generations grown by the literal rule one child at a time (the arithmetic
// compiled here) and by copying the same bytes, the limit of any step. Prints children
// per second, the step's speed relative to both, and the peak resident memory.

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "state/App.h"
#include "app/ProgramWorld.h"
#include "fractal/FractalReset.h"
#include "fractal/FrameHandler.h"
#include "fractal/BeginGeneration.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "support/TIX.h"
#include "tests/kit/LiteralGrowth.h"
#include "compose/ComposeEngine.h"

namespace {

struct Run {
    int64_t children = 0;
    int64_t lastChildren = 0;
    double seconds = 0;
    double lastSeconds = 0;
    int frames = 0;
    double slowestFrameMs = 0;
};

// GrowStep as the rule reads, without a budget: each child through LiteralChild and
// Append.
void LiteralGrowStep()
{
    const PART_BUFFER* current = SelectBuffer(CURRENT);
    PART_BUFFER* next = SelectBuffer(NEXT);
    for (; stepCursor < current->capacity; ++stepCursor) {
        const PART p = current->items[stepCursor];
        for (int32_t i = 0; i < document.transformCount; ++i) {
            PART c = LiteralChild(p, document.transforms[i], i);
            next->Append(c.x, c.y, c.picture, c.angle, c.scale, c.color);
        }
    }
    document.generationsDone += 1;
}

// Writes NEXT's bytes by copying CURRENT into it once per transform.
void CopyStep()
{
    const PART_BUFFER* current = SelectBuffer(CURRENT);
    PART_BUFFER* next = SelectBuffer(NEXT);
    for (int32_t i = 0; i < document.transformCount; ++i)
        std::memcpy(next->items + static_cast<size_t>(i) * static_cast<size_t>(current->capacity), current->items,
                    static_cast<size_t>(current->capacity) * sizeof(PART));
    next->count = next->capacity;
    stepCursor = current->capacity;
    document.generationsDone += 1;
}

// CPU time of this thread in seconds: other processes on the machine do not count.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// framed: the frame's 20 ms budget; touched: NEXT's pages are written before the step
// is timed, so that only the step's own work is measured and not the kernel's first
// touch of fresh memory, which the program pays as well.
Run Grow(void (*step)(), bool framed, bool touched)
{
    ResetFractalGlobals();
    ResetScene();
    document.Generate(GEN_ALL, {4, 1, 1});
    // Every generation begins by itself, as if Tab were held at each.
    document.autoLimit = maxItems + 1;
    Run run;
    using Clock = std::chrono::steady_clock;
    for (;;) {
        int32_t begun = document.generationsBegun;
        if (document.generationsDone == begun) {
            BeginGeneration();
            if (document.generationsBegun == begun)
                break;
            if (touched)
                std::memset(static_cast<void*>(SelectBuffer(NEXT)->items), 0,
                            static_cast<size_t>(PartCapacity(NEXT)) * sizeof(PART));
        }
        int64_t before = SelectBuffer(NEXT)->count;
        TIX timer;
        timer.Reset();
        timer.Run(true);
        stepTimer = framed ? &timer : nullptr;
        auto start = Clock::now();
        double startCpu = ThreadSeconds();
        step();
        double seconds = ThreadSeconds() - startCpu;
        double frameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        stepTimer = nullptr;
        int64_t made = SelectBuffer(NEXT)->count - before;
        run.children += made;
        run.seconds += seconds;
        ++run.frames;
        if (frameMs > run.slowestFrameMs)
            run.slowestFrameMs = frameMs;
        if (PartCapacity(NEXT) == maxItems) {
            run.lastChildren += made;
            run.lastSeconds += seconds;
        }
    }
    return run;
}

void Print(const char* name, const Run& run);

// GrowStep without budget beside the literal rule and the copy, and their ratios.
void Compare(bool touched)
{
    Run step = Grow(GrowStep, false, touched);
    Print("GrowStep, no budget", step);
    Run literal = Grow(LiteralGrowStep, false, touched);
    Print("literal rule", literal);
    Run copy = Grow(CopyStep, false, touched);
    Print("memcpy of the bytes", copy);
    auto rate = [](const Run& run) { return static_cast<double>(run.children) / run.seconds; };
    auto lastRate = [](const Run& run) { return static_cast<double>(run.lastChildren) / run.lastSeconds; };
    std::printf("GrowStep / literal rule: %.1fx (2^24 generation %.1fx); memcpy / literal rule: %.1fx\n",
                rate(step) / rate(literal), lastRate(step) / lastRate(literal), rate(copy) / rate(literal));
}

void Print(const char* name, const Run& run)
{
    std::printf("%-24s %10lld children in %7.3f s: %6.2f M children/s; 2^24 generation %6.2f M/s; "
                "%d calls, slowest %.2f ms\n",
                name, static_cast<long long>(run.children), run.seconds,
                static_cast<double>(run.children) / run.seconds / 1e6,
                static_cast<double>(run.lastChildren) / run.lastSeconds / 1e6, run.frames, run.slowestFrameMs);
}

} // namespace

int main()
{
    ComposeEngine composeEngine;
    gfxInstall(&composeEngine);
    ProgramWorld world;
    for (int i = 0; i < 12; ++i)
        registry->AddGraphics("picture", 0, 0, 0, 1, 1, 0, 0, 0);

    std::printf("children per second of this thread's CPU time; slowest call in wall time\n");
    std::printf("as the program runs: NEXT is fresh memory, mapped by the kernel page by page as it is "
                "first written\n");
    Print("GrowStep, 20 ms frames", Grow(GrowStep, true, false));
    Compare(false);
    std::printf("NEXT's pages touched before each generation: the step's own work\n");
    Compare(true);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MB (parts: 24 bytes; 2^24 + 2^23 parts = 576 MB)\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0);

    gfxUninstall(&composeEngine);
    return 0;
}
