// The cells of the variation grid, as the window's V shows them: a composition's eight
// variations, each grown to at most 2^18 parts and drawn at 320 x 320 by CellDrawer on
// every core. Prints, for a few compositions, the time from the request until the last
// of the eight cells can be polled, and the parts and generation of each.
// Run from the run folder (it needs pix/): build/run. Arguments: cell side, parts limit,
// and a PNG file that takes the 3 x 3 grid of the first composition (itself in the middle).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "state/App.h"
#include "engine/NullEngine.h"
#include "fractal/RandomStreams.h"
#include "fractal/SPRITE.h"
#include "fractal/Variation.h"
#include "registry/KIVO.h"
#include "raster/CellDrawer.h"
#include "support/PngFile.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Texels {
    std::vector<uint8_t> rgba;
    int width, height;
};

// The pictures of pix/ in name order, premultiplied as the engine holds them.
std::vector<Texels> LoadPictures()
{
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("pix", error))
        if (entry.path().extension() == ".png")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<Texels> pictures;
    for (const std::string& path : paths) {
        std::string why;
        std::optional<PngFile> png = PngFile::Read(path, why);
        if (!png)
            continue;
        for (size_t i = 0; i < png->pixels.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                png->pixels[i + c] = static_cast<uint8_t>((png->pixels[i + c] * png->pixels[i + 3] + 127) / 255);
        pictures.push_back({std::move(png->pixels), static_cast<int>(png->width), static_cast<int>(png->height)});
    }
    return pictures;
}

// The genome of the composition of these seeds, as Generate draws it from the registry.
CompositionGenome GenomeOf(const StreamSeeds& seeds)
{
    document.Generate(GEN_TRANSFORMS | GEN_PALETTE, seeds);
    return document.Genome();
}

} // namespace

int main(int argc, char** argv)
{
    const int side = argc > 1 ? std::atoi(argv[1]) : 320;
    const int32_t limit = argc > 2 ? std::atoi(argv[2]) : CellDrawer::defaultPartsLimit;
    const std::string gridPath = argc > 3 ? argv[3] : "";
    const std::vector<Texels> pictures = LoadPictures();
    if (pictures.empty()) {
        std::fprintf(stderr, "bench_variation_cells: no pictures in pix/ (run it from the run folder)\n");
        return 1;
    }
    CellDrawer drawer;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Texels& t = pictures[i];
        drawer.SetPicture(static_cast<int32_t>(i), t.rgba.data(), t.width, t.height, static_cast<float>(t.width) * 0.5f,
                          static_cast<float>(t.height) * 0.5f, i % 2 == 0);
    }
    const int32_t count = static_cast<int32_t>(pictures.size());
    // Compositions draw their pictures from the registry's count, as in the window.
    // Kept to the end of the process: its sprites would give their handles back to an engine.
    static NullEngine nullEngine;
    engine = &nullEngine;
    registry = new KIVO();
    registry->reducedRemoval = true;
    for (int32_t i = 0; i < count; ++i)
        registry->AddGraphics(("pix\\" + std::to_string(i) + ".png").c_str(), 0, 0, 0, 1, 1, 0, 0, 0);
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < variationsPerParent; ++i)
        indices.push_back(i);

    std::printf("eight variation cells of %dx%d, at most %d parts each, %u threads\n", side, side, limit,
                std::thread::hardware_concurrency());
    const StreamSeeds parents[] = {{3, 7, 1}, {4, 1, 1}, {9, 9, 9}, {16, 5, 2}, {10, 20, 30}};
    double total = 0, longest = 0;
    for (const StreamSeeds& seeds : parents) {
        const CompositionGenome parent = GenomeOf(seeds);
        const auto start = Clock::now();
        drawer.Request(parent, defaultVariationStrength, indices, count, side, limit);
        int32_t got = 0;
        int64_t parts = 0;
        double first = 0;
        while (got < variationsPerParent) {
            CellDrawer::Cell cell;
            if (drawer.Poll(cell)) {
                if (got++ == 0)
                    first = std::chrono::duration<double>(Clock::now() - start).count();
                parts += cell.parts;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        longest = std::max(longest, seconds);
        std::printf("seeds %d,%d,%d: first cell %.3f s, all eight %.3f s, %.2f M parts in all\n", seeds.transform,
                    seeds.mutation, seeds.palette, first, seconds, static_cast<double>(parts) / 1e6);
    }
    if (!gridPath.empty()) {
        // The parent in the middle, its variations around it from the top left.
        drawer.Request(GenomeOf(parents[0]), defaultVariationStrength, {-1, 0, 1, 2, 3, 4, 5, 6, 7}, count, side,
                       limit);
        drawer.Wait();
        PngFile grid;
        grid.width = grid.height = static_cast<uint32_t>(3 * side);
        grid.pixels.assign(static_cast<size_t>(grid.width) * grid.height * 4, 0);
        CellDrawer::Cell cell;
        while (drawer.Poll(cell)) {
            const int place = cell.index < 0 ? 4 : cell.index < 4 ? cell.index : cell.index + 1;
            for (int y = 0; y < side; ++y)
                std::copy_n(cell.rgba.data() + static_cast<size_t>(y * side) * 4, static_cast<size_t>(side) * 4,
                            grid.pixels.data() + (static_cast<size_t>((place / 3) * side + y) * grid.width +
                                                  static_cast<size_t>((place % 3) * side)) *
                                                     4);
            std::printf("cell %d: %s (%d parts, generation %d)\n", cell.index, cell.label.c_str(), cell.parts,
                        cell.generation);
        }
        std::string error;
        if (!grid.WriteNew(gridPath, error))
            std::fprintf(stderr, "bench_variation_cells: %s\n", error.c_str());
    }
    std::printf("eight cells: %.3f s on average, %.3f s at most\n", total / static_cast<double>(std::size(parents)),
                longest);
    return 0;
}
