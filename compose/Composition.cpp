#include "compose/Composition.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "state/App.h"
#include "app/UserPictures.h"
#include "fractal/FrameHandler.h"
#include "fractal/BeginGeneration.h"
#include "fractal/GenerationCost.h"
#include "fractal/GenerationStep.h"
#include "fractal/MemoryGuard.h"
#include "fractal/MemoryLimits.h"
#include "fractal/PartBuffers.h"
#include "fractal/SPRITE.h"
#include "fractal/WorkRates.h"
#include "engine/files/DataFolder.h"
#include "engine/FileSearch.h"
#include "registry/KIVO.h"
#include "support/TIX.h"
#include "compose/ComposeOptions.h"

namespace {

Composition::Generation Figures()
{
    const PART_BUFFER* next = SelectBuffer(NEXT);
    return {next->count, next->minX,     next->maxX,     next->minY,
            next->maxY,  next->minScale, next->maxScale, document.partScale};
}

// %.9g, or null for a value that JSON cannot hold.
void WriteNumber(FILE* out, double value)
{
    if (std::isfinite(value))
        std::fprintf(out, "%.9g", value);
    else
        std::fputs("null", out);
}

// x, y, angle and scale of a part or transform, as "key": value pairs or as bare values.
void WritePlacement(FILE* out, const PART& part, bool named)
{
    const std::pair<const char*, float> fields[] = {
        {"x", part.x}, {"y", part.y}, {"angle", part.angle}, {"scale", part.scale}};
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first)
            std::fputs(", ", out);
        if (named)
            std::fprintf(out, "\"%s\": ", name);
        WriteNumber(out, value);
        first = false;
    }
}

} // namespace

std::vector<std::string> Composition::PictureFiles()
{
    std::vector<std::string> names;
    for (const gfxFileEntry& entry : FindFilesOrInData("pix\\*.png", ProgramDataFolder()))
        if (!entry.isDirectory)
            names.push_back("pix\\" + entry.name);
    return names;
}

std::string Composition::NoPicturesMessage()
{
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    const std::string working = (here / "pix").string();
    const std::string& data = ProgramDataFolder();
    std::string where;
    if (std::filesystem::exists(std::filesystem::symlink_status("pix", error)))
        where = working + " (a pix/ in the working folder is taken instead of the installed pictures)";
    else if (!data.empty())
        where = working + " or " + (std::filesystem::path(data) / "pix").string();
    else
        where = working + ", and no installed data folder (share/vornaly beside the program's bin/) was found";
    return "no pictures to draw with: no PNG files in " + where +
           "; run it from the folder that holds pix/ (the build's run/), or install it";
}

double Composition::GrowthShare(double parts, double pixels)
{
    // Nanoseconds of processor time a child takes to grow, a part to be drawn (beside
    // its pixels) and a pixel to be drawn and encoded, on two cores of 2026.
    constexpr double growthPerPart = 5, drawingPerPart = 180, drawingPerPixel = 90;
    const double growth = growthPerPart * std::max(parts, 0.0);
    const double total = growth + drawingPerPart * std::max(parts, 0.0) + drawingPerPixel * std::max(pixels, 0.0);
    return total > 0 ? growth / total : 0;
}

void Composition::Compose(const ComposeOptions& options, const std::function<void(double done)>& progress)
{
    std::vector<std::string> names;
    if (options.havePictureCount) {
        for (int32_t i = 0; i < options.pictureCount; ++i)
            names.push_back("pix\\picture" + std::to_string(i) + ".png");
    } else {
        names = PictureFiles();
        // The user's pictures come after, as the drawing loads them.
        for (const std::string& name : UserPictureFiles(options.pictureFolders))
            names.push_back("user\\" + name);
    }
    registry = new KIVO();
    registry->reducedRemoval = true;
    for (const std::string& name : names)
        registry->AddGraphics(name.c_str(), 0, 0, 0, 1, 1, 0, 0, 0);
    pictureCount = registry->GraphicsCount();

    ResetScene();
    if (options.haveStreamSeeds)
        document.Generate(GEN_ALL, options.streamSeeds);
    else
        document.Generate(GEN_ALL);
    seeds = lastStreamSeeds;
    transformCount = document.transformCount;
    for (int i = 0; i < 5; ++i)
        transforms[i] = document.transforms[i];
    for (int i = 0; i < 256; ++i)
        palette[i] = document.palette[i];
    generations.push_back(Figures());

    // The parts of every generation the loop below will grow, for the share done.
    double planned = 0;
    int64_t lastParents = 0;
    int32_t lastDepth = 1;
    for (double parts = PartCapacity(NEXT), steps = 0;; ++steps) {
        bool large = parts >= document.autoLimit;
        if ((options.haveGenerations ? steps >= options.generations : large) ||
            parts * document.transformCount > maxItems)
            break;
        lastParents = static_cast<int64_t>(parts);
        ++lastDepth;
        parts *= document.transformCount;
        planned += parts;
    }
    plannedParts = planned;
    // The largest generation asked for is weighed before any is grown: growth that
    // cannot end is not begun.
    if (lastParents > 0) {
        GenerationCost cost = GenerationCost::Predict(lastParents, document.transformCount,
                                                      lastParents / document.transformCount, workRates);
        // Its parents are still to be grown as well, and stay while it grows.
        constexpr int64_t partBytes = sizeof(PART);
        cost.arrayBytes += lastParents * partBytes;
        cost.peakResidentBytes += lastParents * partBytes;
        memoryRefusal = MemoryRefusal(cost, readMemoryLimits(), lastDepth);
        if (!memoryRefusal.empty()) {
            outOfMemory = true;
            return;
        }
    }
    double grown = 0;
    TIX watch;
    TIX* const frameTimer = stepTimer;

    for (int32_t steps = 0;; ++steps) {
        bool large = PartCapacity(NEXT) >= document.autoLimit;
        if (options.haveGenerations ? steps >= options.generations : large)
            break;
        // Past the automatic limit the program grows only on Tab, once the key delay has
        // passed; the generation then begins exactly as it would on screen.
        frameInput = FrameInput{};
        frameInput.held[KEY_TAB] = large;
        frameTime = nextKeyTime + 1.0;
        int32_t begun = document.generationsBegun;
        // The generation's beginning (the memory guard, the new array) is part of its growth.
        const auto growStart = std::chrono::steady_clock::now();
        BeginGeneration();
        frameInput = FrameInput{};
        if (document.generationsBegun == begun) {
            outOfMemory = static_cast<int64_t>(PartCapacity(NEXT)) * document.transformCount <= maxItems;
            memoryRefusal = ::memoryRefusal;
            break;
        }
        const int32_t madeBefore = SelectBuffer(NEXT)->count;
        // Without a frame stopwatch the step grows the whole generation; with one it
        // returns after each budget, for the progress to be told.
        if (!progress) {
            GrowStep();
        } else {
            stepTimer = &watch;
            const double children = PartCapacity(NEXT);
            while (document.generationsDone < document.generationsBegun) {
                watch.Run(true);
                GrowStep();
                const double done = grown + static_cast<double>(stepCursor) * document.transformCount;
                progress(planned > 0 ? std::min(1.0, done / planned) : 1.0);
            }
            stepTimer = frameTimer;
            grown += children;
        }
        const int32_t made = SelectBuffer(NEXT)->count - madeBefore;
        workRates.RecordGrowth(made,
                               std::chrono::duration<double>(std::chrono::steady_clock::now() - growStart).count(),
                               made / std::max(1, document.transformCount), SelectBuffer(NEXT)->items);
        generations.push_back(Figures());
    }
}

void Composition::WriteJson(FILE* out, bool withParts, const std::string& code) const
{
    // A code is made of letters, digits and '-' only: nothing to escape.
    if (!code.empty())
        std::fprintf(out, "{\n  \"code\": \"%s\",\n  \"seeds\"", code.c_str());
    else
        std::fputs("{\n  \"seeds\"", out);
    std::fprintf(out, ": {\"transform\": %d, \"mutation\": %d, \"palette\": %d},\n", seeds.transform, seeds.mutation,
                 seeds.palette);
    std::fprintf(out, "  \"pictureCount\": %d,\n  \"transformCount\": %d,\n  \"transforms\": [", pictureCount,
                 transformCount);
    for (int32_t i = 0; i < transformCount; ++i) {
        const PART& t = transforms[i];
        std::fprintf(out, "%s\n    {\"picture\": %d, ", i ? "," : "", t.picture);
        WritePlacement(out, t, true);
        std::fputs("}", out);
    }
    std::fputs("\n  ],\n  \"palette\": [", out);
    for (int i = 0; i < 256; ++i)
        std::fprintf(out, "%s[%d, %d, %d]", i % 8 ? ", " : (i ? ",\n    " : "\n    "), palette[i].r, palette[i].g,
                     palette[i].b);
    std::fputs("\n  ],\n  \"generations\": [", out);
    for (size_t i = 0; i < generations.size(); ++i) {
        const Generation& g = generations[i];
        std::fprintf(out, "%s\n    {\"parts\": %d", i ? "," : "", g.parts);
        const std::pair<const char*, double> fields[] = {
            {"minX", g.minX},         {"maxX", g.maxX},         {"minY", g.minY},           {"maxY", g.maxY},
            {"minScale", g.minScale}, {"maxScale", g.maxScale}, {"partScale", g.partScale},
        };
        for (const auto& [name, value] : fields) {
            std::fprintf(out, ", \"%s\": ", name);
            WriteNumber(out, value);
        }
        std::fputs("}", out);
    }
    // The parts last: "parts": N, stays the mark of a generation grown.
    std::fputs("\n  ],\n  \"next\": {", out);
    const GenerationCost coming = GenerationCost::OfNextGeneration();
    std::fprintf(out, "\"arrayBytes\": %lld, \"residentBytes\": %lld, \"growSeconds\": ",
                 static_cast<long long>(coming.arrayBytes), static_cast<long long>(coming.residentBytes));
    WriteNumber(out, coming.growSeconds);
    std::fputs(", \"drawSeconds\": ", out);
    WriteNumber(out, coming.drawSeconds);
    std::fprintf(out, ", \"beyondLimit\": %s, \"parts\": %lld}", coming.beyondLimit ? "true" : "false",
                 static_cast<long long>(coming.parts));
    if (withParts) {
        std::fputs(",\n  \"parts\": [", out);
        const PART_BUFFER* next = SelectBuffer(NEXT);
        for (int32_t i = 0; i < next->count; ++i) {
            const PART& p = next->items[i];
            std::fprintf(out, "%s\n    [%d, ", i ? "," : "", p.picture);
            WritePlacement(out, p, false);
            std::fprintf(out, ", %d]", p.color);
        }
        std::fputs("\n  ]", out);
    }
    std::fputs("\n}\n", out);
}
