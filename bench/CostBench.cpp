// The cost predictor against what the window then takes: compositions grown on Tab in
// the program's own frames (UpdateFrame and RenderFrame, with their budgets) on an
// offscreen GL context, and before each generation the prediction of its parts, its
// resident memory and the time to grow and to draw it, beside the parts made, the
// growth of resident memory and the time the frame handler spent growing and the
// render handler drawing. Run from the run folder (pix/ and the packs): build/run.
// The parts are drawn as the window draws them (VORNALY_RENDERER=cpu or gl forces either).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "state/App.h"
#include "app/LineageControl.h"
#include "app/ProgramWorld.h"
#include "app/ResourceLoading.h"
#include "fractal/FrameHandler.h"
#include "fractal/GenerationCost.h"
#include "fractal/GenerationStep.h"
#include "fractal/PartBuffers.h"
#include "fractal/PartFill.h"
#include "fractal/WorkRates.h"
#include "fractal/PartPicker.h"
#include "fractal/SPRITE.h"
#include "fractal/ViewControl.h"
#include "engine/sdl/SdlEngine.h"
#include "registry/KIVO.h"
#include "render/RenderFrame.h"
#include "drawing/gfxSprite.h"
#include "support/TIX.h"
#include "compose/PictureRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int64_t ResidentBytes()
{
    std::ifstream in("/proc/self/status");
    std::stringstream text;
    text << in.rdbuf();
    const std::string status = text.str();
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::stoll(status.substr(at + 6)) * 1024;
}

// One frame as the engine runs it, with Tab held or not; the seconds of each handler,
// the frame handler's only while a generation grows (begun in the frame or before).
int framesDrawing = 0;
void Frame(bool tab, double& updateSeconds, double& renderSeconds)
{
    ++framesDrawing;
    frameInput = FrameInput{};
    frameInput.delta = 0.02f;
    frameInput.held[KEY_TAB] = tab;
    const bool growing = tab || document.generationsDone < document.generationsBegun;
    auto start = Clock::now();
    UpdateFrame();
    SetOrigin();
    if (growing)
        updateSeconds += Since(start);
    start = Clock::now();
    RenderFrame();
    renderSeconds += Since(start);
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    gfxSetFactory(CreateSdlEngine);
    ProgramWorld world;
    engine->System_SetState(STATE_TITLE, "bench_cost");
    engine->System_SetState(STATE_WINDOWED, true);
    engine->System_SetState(STATE_SCREENWIDTH, 960);
    engine->System_SetState(STATE_SCREENHEIGHT, 960);
    if (!engine->System_Initiate()) {
        std::fprintf(stderr, "bench_cost: %s\n", engine->System_GetErrorMessage());
        return 1;
    }
    engine->Resource_AttachPack("Graphics.paq");
    if (LoadGraphics() || registry->GraphicsCount() == 0 || !world.CreateTarget()) {
        std::fprintf(stderr, "bench_cost: run it from the run folder (pictures and fonts)\n");
        return 1;
    }
    // As the window draws: on the processor on a software GL, unless VORNALY_RENDERER says.
    ChoosePartDrawing(std::getenv("VORNALY_RENDERER"));
    std::printf("parts drawn %s (%s)\n", targetRaster ? "on the processor" : "through GL",
                engine->Gfx_GetRenderer().c_str());
    std::printf("%-8s %3s %9s | %9s %9s | %8s %8s %5s | %8s %8s %5s\n", "seeds", "gen", "parts", "MiB pred", "MiB meas",
                "grow s", "meas", "x", "draw s", "meas", "x");
    // Ratios of the predicted time to the measured: of every generation grown on Tab
    // (each after the generations its composition grew by itself), and from the third
    // generation grown on Tab in a composition on.
    std::vector<double> growRatios, drawRatios, growRatiosAll, drawRatiosAll;
    for (const StreamSeeds seeds : {StreamSeeds{4, 1, 1}, StreamSeeds{3, 7, 1}, StreamSeeds{9, 2, 5},
                                    StreamSeeds{5, 3, 2}, StreamSeeds{16, 1, 1}, StreamSeeds{7, 7, 7}}) {
        ResetScene();
        document.Generate(GEN_ALL, seeds);
        double ignored = 0;
        // Small generations grow by themselves; then Tab until about 2^21 parts.
        for (int frame = 0; frame < 500 && (PartCapacity(NEXT) < document.autoLimit ||
                                            document.generationsDone < document.generationsBegun ||
                                            renderCursor < SelectBuffer(NEXT)->count);
             ++frame)
            Frame(false, ignored, ignored);
        PictureRenderer::FitView(960, 960);
        document.autoMode = 0;
        int predicted = 0;
        while (static_cast<int64_t>(PartCapacity(NEXT)) * document.transformCount <= (1 << 21)) {
            const GenerationCost cost = GenerationCost::OfNextGeneration();
            const double workTold =
                PartFill::OfChildren(SelectBuffer(NEXT)->items, SelectBuffer(NEXT)->count, document.transforms,
                                     document.transformCount, PartFill::Current());
            if (std::getenv("VORNALY_BENCH_COSTS")) {
                for (const auto& [what, model] :
                     {std::pair{"drawing", &workRates.DrawingModel()}, std::pair{"growth", &workRates.GrowthModel()}}) {
                    std::printf("  %s records (parts, ns a unit, ms):", what);
                    for (int i = 0; i < model->Records(); ++i)
                        std::printf(" %.0f %.3g %.3g;", model->PartsOf(i),
                                    model->SecondsOf(i) / model->UnitsOf(i) * 1e9, model->SecondsOf(i) * 1e3);
                    std::printf("\n");
                }
            }
            const double costBefore = workRates.DrawingModel().Cost(static_cast<double>(cost.parts));
            const double slopeBefore = workRates.DrawingModel().Slope();
            const int64_t before = ResidentBytes();
            framesDrawing = 0;
            double grow = 0, draw = 0;
            frameTime = nextKeyTime + 1;
            Frame(true, grow, draw);
            if (PartCapacity(NEXT) != cost.parts) {
                std::printf("generation not begun\n");
                break;
            }
            while (document.generationsDone < document.generationsBegun || renderCursor < SelectBuffer(NEXT)->count)
                Frame(false, grow, draw);
            const int64_t grown = ResidentBytes() - before;
            if (std::getenv("VORNALY_BENCH_COSTS")) {

                const double pixels =
                    PartFill::OfParts(SelectBuffer(NEXT)->items, SelectBuffer(NEXT)->count, PartFill::Current());
                const double parts = SelectBuffer(NEXT)->count;
                std::printf(
                    "  told %.3g a part at %.3g ns (slope %.2f); %d frames; work %.3g a part; drawing %.3g ns a "
                    "unit, %.1f ms more a frame; growth %.3g ns/child (slope %.2f)\n",
                    workTold / parts, costBefore * 1e9, slopeBefore, framesDrawing, pixels / parts,
                    workRates.DrawingModel().Cost(parts) * 1e9, workRates.FrameRest() * 1e3,
                    workRates.GrowthModel().Cost(parts) * 1e9, workRates.GrowthModel().Slope());
            }
            growRatiosAll.push_back(cost.growSeconds / grow);
            drawRatiosAll.push_back(cost.drawSeconds / draw);
            if (++predicted > 2) {
                growRatios.push_back(cost.growSeconds / grow);
                drawRatios.push_back(cost.drawSeconds / draw);
            }
            std::printf("%d,%d,%-4d %3d %9lld | %9.1f %9.1f | %8.3f %8.3f %5.2f | %8.3f %8.3f %5.2f\n", seeds.transform,
                        seeds.mutation, seeds.palette, GenerationDepth(), static_cast<long long>(cost.parts),
                        static_cast<double>(cost.residentBytes) / (1 << 20), static_cast<double>(grown) / (1 << 20),
                        cost.growSeconds, grow, cost.growSeconds / grow, cost.drawSeconds, draw,
                        cost.drawSeconds / draw);
        }
    }
    struct Summary {
        const char* what;
        const char* which;
        const std::vector<double>& ratios;
    };
    for (const Summary& summary : {Summary{"grow", "every generation grown on Tab", growRatiosAll},
                                   Summary{"draw", "every generation grown on Tab", drawRatiosAll},
                                   Summary{"grow", "after the first two generations", growRatios},
                                   Summary{"draw", "after the first two generations", drawRatios}}) {
        const std::vector<double>& ratios = summary.ratios;
        if (ratios.empty())
            continue;
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        const auto within = std::count_if(ratios.begin(), ratios.end(), [](double r) { return r >= 0.5 && r <= 2.0; });
        std::printf("%s, %s: predicted / measured %.2f to %.2f, %td of %zu within 2x\n", summary.what, summary.which,
                    *low, *high, within, ratios.size());
    }
    // The search for the part under the pointer through 2^24 parts, at a pixel that no
    // part covers (every part looked at), in the slices a frame's budget allows.
    ResetScene();
    document.Generate(GEN_ALL, {4, 1, 1});
    document.autoLimit = maxItems + 1;
    while (static_cast<int64_t>(PartCapacity(NEXT)) * document.transformCount <= maxItems)
        GrowToGeneration(GenerationDepth() + 1);
    PictureRenderer::FitView(960, 960);
    std::vector<PartPicker::Picture> pictures;
    for (int i = 0; i < registry->GraphicsCount(); ++i) {
        const gfxSprite* sprite = registry->GetGraphics(i)->sprite;
        pictures.push_back({sprite->width, sprite->height, sprite->hotX, sprite->hotY});
    }
    const PartPicker::View view{static_cast<float>(document.zoom), registry->originX, registry->originY,
                                static_cast<float>(document.partScale)};
    for (const auto& [x, y] : {std::pair{1.5f, 1.5f}, std::pair{480.5f, 480.5f}}) {
        PartPicker picker;
        picker.Begin(SelectBuffer(NEXT)->items, SelectBuffer(NEXT)->count, pictures, view, x, y);
        int frames = 0;
        double longest = 0;
        const auto start = Clock::now();
        for (bool done = false; !done; ++frames) {
            TIX watch;
            watch.Reset();
            watch.Run(true);
            const auto frame = Clock::now();
            done = picker.Step(&watch, lineageSearchBudgetMs);
            longest = std::max(longest, Since(frame));
        }
        std::printf("pick at (%.1f, %.1f) among %d parts: part %d, %.1f ms in %d frames, longest %.1f ms\n", x, y,
                    SelectBuffer(NEXT)->count, picker.Found(), Since(start) * 1000, frames, longest * 1000);
    }
    engine->System_Shutdown();
    return 0;
}
