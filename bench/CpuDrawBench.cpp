// Drawing on the processor, as vornaly-render draws by default: a two-transform
// composition grown to its 2^24-part generation, then drawn at 960 x 960 by
// PictureRenderer's processor path (PartRasterizer on every core). Prints the growth
// time, the first drawing (which decodes the pictures) and a second one, nanoseconds
// per part, and the peak resident memory of the whole run.
// Run from the run folder (it needs pix/): build/run.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "state/App.h"
#include "fractal/FractalReset.h"
#include "fractal/BeginGeneration.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "registry/KIVO.h"
#include "compose/PictureRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of the whole process so far, every thread's, user and system.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

} // namespace

int main(int argc, char** argv)
{
    const int generations = argc > 1 ? std::atoi(argv[1]) : 23;
    PictureRenderer renderer;
    std::string error;
    if (!renderer.Start(error, PictureRenderer::Drawing::processor) || registry->GraphicsCount() == 0) {
        std::fprintf(stderr, "bench_cpu_draw: %s (run it from the run folder)\n", error.c_str());
        return 1;
    }

    // Grown without budget, as vornaly-render --seeds 4,1,1 --generations 23 grows it.
    auto start = Clock::now();
    const double growStart = ProcessorSeconds();
    ResetScene();
    document.Generate(GEN_ALL, {4, 1, 1});
    document.autoLimit = maxItems + 1;
    for (int g = 0; g < generations; ++g) {
        BeginGeneration();
        GrowStep();
    }
    const double growth = SecondsSince(start);
    const double growthProcessor = ProcessorSeconds() - growStart;
    const int32_t parts = SelectBuffer(NEXT)->count;
    PictureRenderer::FitView(960, 960);
    // The parents are not drawn: their memory goes back first, as in vornaly-render.
    ClearBuffer(CURRENT);

    auto discard = [](const uint8_t*, int, std::string&) { return true; };
    double seconds[2] = {0, 0};
    double processor[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        start = Clock::now();
        const double before = ProcessorSeconds();
        if (!renderer.Draw(960, 960, discard, error)) {
            std::fprintf(stderr, "bench_cpu_draw: %s\n", error.c_str());
            return 1;
        }
        seconds[i] = SecondsSince(start);
        processor[i] = ProcessorSeconds() - before;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("grow %d parts: %.3f s (processor %.3f s)\n", parts, growth, growthProcessor);
    std::printf("draw 960x960 on %u threads: first %.3f s (decodes the pictures), again %.3f s, %.1f ns a part\n",
                std::thread::hardware_concurrency(), seconds[0], seconds[1], seconds[1] * 1e9 / parts);
    std::printf("processor time of the drawing (all threads): first %.3f s, again %.3f s, %.1f ns a part\n",
                processor[0], processor[1], processor[1] * 1e9 / parts);
    std::printf("grow and draw: %.3f s; peak memory %ld MiB\n", growth + seconds[0], usage.ru_maxrss / 1024);
    renderer.Stop();
    ResetFractalGlobals();
    return 0;
}
