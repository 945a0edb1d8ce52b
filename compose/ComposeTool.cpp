// vornaly-render: composes as the program does, without a window, writes the
// composition's figures as JSON and draws its last generation as a PNG, its growth as
// an animation, or the picture of a composition code; or draws a batch of random
// compositions into a folder.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/App.h"
#include "app/ResourceLoading.h"
#include "fractal/CompositionCode.h"
#include "fractal/FractalReset.h"
#include "fractal/GenerationStep.h"
#include "fractal/LineageAddress.h"
#include "fractal/PartBuffers.h"
#include "fractal/RandomStreams.h"
#include "fractal/SPRITE.h"
#include "fractal/Variation.h"
#include "fractal/WorkRates.h"
#include "engine/sdl/SdlEngine.h"
#include "registry/KIVO.h"
#include "compose/ComposeEngine.h"
#include "compose/ComposeOptions.h"
#include "compose/Composition.h"
#include "compose/FileReplacement.h"
#include "compose/PictureRenderer.h"
#include "compose/PngRowWriter.h"
#include "compose/ProgressBar.h"
#include "compose/WebpAnimation.h"
#include "support/FreeName.h"

namespace {

PictureRenderer::Drawing Drawing(const ComposeOptions& options)
{
    return options.glRenderer ? PictureRenderer::Drawing::gl : PictureRenderer::Drawing::processor;
}

// Readies the code's composition for drawing as the window shows it. A composition just
// grown here from as many pictures as are loaded (`grownWith`), whose view the code was
// captured from, is that composition already and stays as grown; any other is grown from
// the code. Then the parents (CURRENT), which are not drawn, give their memory back
// before the drawing takes its own.
std::string ShowForDrawing(const CompositionCode& code, int32_t grownWith = -1)
{
    std::string note;
    if (grownWith >= 0 && registry && grownWith == registry->GraphicsCount())
        renderCursor = 0;
    else
        note = code.Show(loadedPictures);
    ClearBuffer(CURRENT);
    return note;
}

// The names a batch's picture may take: CODE.png, CODE_2.png ... CODE_10000.png.
constexpr int maxBatchNames = 10000;
// How long each generation of the growth shows, and the last one before it starts over.
constexpr int frameMs = 400;
constexpr int lastFrameMs = 2000;

// The text chunks of every PNG written: the code opens the picture in the window.
std::vector<std::pair<std::string, std::string>> PngTexts(const std::string& code)
{
    return {{std::string(CompositionCode::pngKeyword), code}, {"Software", "Vornaly"}};
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, const std::string& code,
              std::string& error)
{
    PngRowWriter writer;
    return writer.Open(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), PngTexts(code), error) &&
           writer.WriteRows(rgba.data(), static_cast<uint32_t>(height), error) && writer.Finish(error);
}

// Draws what the document shows into a PNG, streaming each band of tiles to the file.
// Without `replace` a file already at the path stays and the drawing fails.
bool DrawPng(PictureRenderer& renderer, const std::string& path, int width, int height, const std::string& code,
             std::string& error, const PictureRenderer::Progress& progress, bool replace = true)
{
    PngRowWriter writer;
    if (!writer.Open(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), PngTexts(code), error, replace))
        return false;
    auto sink = [&writer](const uint8_t* rows, int count, std::string& why) {
        return writer.WriteRows(rows, static_cast<uint32_t>(count), why);
    };
    return renderer.Draw(width, height, sink, error, progress) && writer.Finish(error);
}

// Progress goes to standard error when it is a terminal, and nowhere otherwise.
FILE* ProgressOutput()
{
    return isatty(STDERR_FILENO) ? stderr : nullptr;
}

// Makes the folder unless it is there.
bool MakeFolder(const std::string& path, std::string& error)
{
    struct stat info;
    if (mkdir(path.c_str(), 0755) != 0 &&
        !(errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        error = "can't make the folder '" + path + "': " + std::strerror(errno == EEXIST ? ENOTDIR : errno);
        return false;
    }
    return true;
}

// One frame per generation of the code, from the first, each the code at that
// generation: the view and the part size stay the code's, so the first generations'
// few parts show large and every later one divides them.
bool DrawGrowth(PictureRenderer& renderer, const ComposeOptions& options, const CompositionCode& code,
                std::string& error, ProgressBar& bar)
{
    const int width = options.width;
    const int height = options.height;
    if (!options.framesDir.empty() && !MakeFolder(options.framesDir, error))
        return false;
    std::optional<WebpAnimation> animation;
    if (!options.animatePath.empty())
        animation.emplace(width, height);
    std::vector<uint8_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t generation = 1; generation <= code.generation; ++generation) {
        CompositionCode shown = code;
        shown.generation = generation;
        ShowForDrawing(shown);
        size_t filled = 0;
        auto collect = [&frame, &filled, width](const uint8_t* rows, int count, std::string&) {
            size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(width) * 4;
            std::memcpy(frame.data() + filled, rows, bytes);
            filled += bytes;
            return true;
        };
        auto progress = [&bar, generation, &code](double done) {
            bar.Update((generation - 1 + done) / code.generation);
        };
        if (!renderer.Draw(width, height, collect, error, progress))
            return false;
        if (animation && !animation->Add(frame, generation < code.generation ? frameMs : lastFrameMs, error))
            return false;
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%03d.png", generation);
        if (!options.framesDir.empty() &&
            !WritePng(options.framesDir + name, width, height, frame, shown.Text(), error))
            return false;
    }
    return !animation || animation->Write(options.animatePath, error);
}

// Draws everything the options ask for. The code is the one given, or the one of the
// composition grown with `composedPictures` pictures, its view fitted to the picture.
// The PNG's drawing goes on `bar` from `drawnBefore` to the end.
bool Draw(const ComposeOptions& options, int32_t composedPictures, std::optional<CompositionCode>& code,
          std::string& error, ProgressBar& bar, double drawnBefore)
{
    PictureRenderer renderer;
    if (!renderer.Start(error, Drawing(options), options.pictureFolders))
        return false;
    if (options.haveCode) {
        code = options.code;
    } else {
        PictureRenderer::FitView(options.width, options.height);
        code = CompositionCode::Capture(loadedPictures, error);
        if (!code)
            return false;
    }
    if (options.tone)
        code->tone = true;
    // A picture drawn from other pictures than its own would pass for the code's.
    error = code->MissingPictures(loadedPictures);
    if (!error.empty())
        return false;
    // The picture is drawn as the window shows a code, from the pictures loaded here.
    std::string note = ShowForDrawing(*code, options.haveCode ? -1 : composedPictures);
    if (!note.empty()) {
        bar.Clear();
        std::fprintf(stderr, "vornaly-render: %s\n", note.c_str());
    }
    if (!options.highlight.empty()) {
        std::optional<LineageAddress> address =
            LineageAddress::Parse(options.highlight, document.transformCount, GenerationDepth(), error);
        if (!address) {
            error = "--highlight: " + error;
            return false;
        }
        renderer.Highlight(address->Subtree(document.transformCount, GenerationDepth()));
    }
    const auto drawStart = std::chrono::steady_clock::now();
    const std::string text = code->Text();
    auto progress = [&bar, drawnBefore](double done) { bar.Update(drawnBefore + (1 - drawnBefore) * done); };
    if (!options.outPath.empty() &&
        !DrawPng(renderer, options.outPath, options.width, options.height, text, error, progress))
        return false;
    bar.Clear();
    // The frames have a line of their own, timed from their start.
    ProgressBar framesBar(ProgressOutput());
    if (!options.outPath.empty())
        workRates.RecordDrawing(SelectBuffer(NEXT)->count,
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStart).count());
    if (!options.animatePath.empty() || !options.framesDir.empty())
        return DrawGrowth(renderer, options, *code, error, framesBar);
    return true;
}

// Standard output took every line written to it; false with `error` naming the cause
// (a full disk, say), which would otherwise lose the codes without a word.
bool StandardOutputWritten(std::string& error)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    error = std::string("can't write to standard output: ") + std::strerror(errno);
    return false;
}

// Makes the folder options.outPath unless it is there and starts a renderer with the
// pictures of options.pictureFolders. Null, the cause named on standard error, when
// either fails: the run's exit code is then 1.
std::unique_ptr<PictureRenderer> StartRendererInFolder(const ComposeOptions& options)
{
    std::string error;
    if (!MakeFolder(options.outPath, error)) {
        std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
        return nullptr;
    }
    auto renderer = std::make_unique<PictureRenderer>();
    if (!renderer->Start(error, Drawing(options), options.pictureFolders)) {
        std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
        return nullptr;
    }
    return renderer;
}

// Draws the first options.variations variations of the code's composition into the
// folder options.outPath as variation-01.png ... (a file already there stays, the
// picture takes variation-01_2.png ...), each grown to the code's generation (as far
// as its parts allow), its view fitted, its code in the file and printed with the
// path and what changed.
// Returns the exit code: 0 when every picture is written, 1 otherwise.
int DrawVariations(const ComposeOptions& options, const CompositionCode& parentCode)
{
    const std::string& folder = options.outPath;
    std::string error;
    int failed = 0;
    {
        std::unique_ptr<PictureRenderer> started = StartRendererInFolder(options);
        if (!started)
            return 1;
        PictureRenderer& renderer = *started;
        error = parentCode.MissingPictures(loadedPictures);
        if (!error.empty()) {
            std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
            return 1;
        }
        // The parent as the pictures loaded here show it: its genome's picture positions are theirs.
        ShowForDrawing(parentCode);
        const CompositionGenome parent = document.Genome();
        const int32_t pictures = registry ? registry->GraphicsCount() : 0;
        ProgressBar bar(ProgressOutput());
        for (int32_t i = 0; i < options.variations; ++i) {
            const Variation variation = MakeVariation(parent, options.strength, i, pictures);
            const CompositionCode child = parentCode.WithGenome(variation.genome, loadedPictures);
            ShowForDrawing(child);
            PictureRenderer::FitView(options.width, options.height);
            std::optional<CompositionCode> code = CompositionCode::Capture(loadedPictures, error);
            const std::string text = code ? code->Text() : "";
            if (!code) {
                bar.Clear();
                std::fprintf(stderr, "vornaly-render: variation %d: %s\n", i + 1, error.c_str());
                ++failed;
                continue;
            }
            auto progress = [&bar, i, &options](double done) { bar.Update((i + done) / options.variations); };
            // A code of five transforms is too long for a file name: the files are numbered.
            char stem[32];
            std::snprintf(stem, sizeof stem, "variation-%0*d", options.variations >= 100 ? 3 : 2, i + 1);
            const std::string path =
                MakeUnderFreeName(folder, stem, '_', ".png", maxBatchNames, [&](const std::string& candidate) {
                    struct stat info;
                    if (lstat(candidate.c_str(), &info) == 0) {
                        errno = EEXIST;
                        return false;
                    }
                    return DrawPng(renderer, candidate, options.width, options.height, text, error, progress, false);
                });
            bar.Clear();
            if (path.empty()) {
                std::fprintf(stderr, "vornaly-render: variation %d %s: %s\n", i + 1, text.c_str(),
                             errno == EEXIST ? "every name of the picture is taken" : error.c_str());
                ++failed;
                continue;
            }
            std::printf("%s %s %s\n", text.c_str(), path.c_str(), variation.label.c_str());
            if (!StandardOutputWritten(error)) {
                std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
                ++failed;
                break;
            }
        }
    }
    ResetFractalGlobals();
    return failed ? 1 : 0;
}

// `path` is a file that --frames writes into `folder`: frame-001.png ...
bool IsFrameFile(const std::string& path, const std::string& folder)
{
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string number = name.size() > 10 ? name.substr(6, name.size() - 10) : "";
    return name.starts_with("frame-") && name.ends_with(".png") && number.size() >= 3 &&
           number.find_first_not_of("0123456789") == std::string::npos &&
           FileReplacement::SameFile(slash == std::string::npos ? "."
                                     : slash == 0               ? "/"
                                                                : path.substr(0, slash),
                                     folder);
}

// Refuses, before any work, an output file that FileReplacement would not replace and
// one file named for two outputs, of which the later would silently take the place of
// the earlier.
bool CheckOutputs(const ComposeOptions& options, std::string& error)
{
    if (options.count > 0 || options.variations > 0)
        return true;
    std::vector<std::pair<std::string, std::string>> files;
    if (!options.outPath.empty())
        files.emplace_back("--out", options.outPath);
    if (!options.animatePath.empty())
        files.emplace_back("--animate", options.animatePath);
    if (options.haveJson && options.jsonPath != "-")
        files.emplace_back("--json", options.jsonPath);
    std::string target;
    for (const auto& [option, path] : files) {
        if (!FileReplacement::Target(path, target, error))
            return false;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [option, path] = files[i];
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (FileReplacement::SameFile(path, files[j].second)) {
                error = option + " and " + files[j].first + " name the same file '" + files[j].second +
                        "': each needs one of its own";
                return false;
            }
        }
        const std::string& frames = options.framesDir;
        if (!frames.empty() && FileReplacement::SameFile(path, frames)) {
            error = option + " and --frames name the same path '" + path + "': each needs one of its own";
            return false;
        }
        if (!frames.empty() && IsFrameFile(path, frames)) {
            error = option + " names '" + path + "', a frame that --frames '" + frames + "' writes";
            return false;
        }
    }
    return true;
}

// Makes and draws options.count compositions into the folder options.outPath with one
// engine, each with stream seeds drawn from the runtime generator, and prints the code
// and path of each. A picture that fails is named and the batch goes on. Returns the
// exit code: 0 when every picture is written, 1 otherwise.
int DrawBatch(const ComposeOptions& options, uint32_t runtimeSeed)
{
    const std::string& folder = options.outPath;
    const int32_t count = options.count;
    std::string error;
    int failed = 0;
    {
        std::unique_ptr<PictureRenderer> started = StartRendererInFolder(options);
        if (!started)
            return 1;
        PictureRenderer& renderer = *started;
        // Seeded once the engine is up, so that the batch's first composition is the one
        // that a single run with the same seed makes.
        SeedRuntimeRandom(runtimeSeed);
        NullEngine nullEngine;
        ProgressBar bar(ProgressOutput());
        // A shard makes its own pictures only, but composes every one before them as far
        // as its first generation: that is where the runtime generator is drawn from, so
        // each picture gets the seeds it gets in the whole batch.
        ComposeOptions skipped = options;
        skipped.haveGenerations = true;
        skipped.generations = 0;
        const int32_t first = options.ShardFirst();
        const int32_t end = options.ShardEnd();
        for (int32_t i = 0; i < end; ++i) {
            Composition composition;
            // Each picture's share of the bar is its growth's and its drawing's, in the
            // parts of the time they take.
            const double pixels = static_cast<double>(options.width) * options.height;
            auto share = [&bar, &composition, pixels, i, first, end](bool drawing) {
                return [&bar, &composition, pixels, i, first, end, drawing](double done) {
                    const double growth = Composition::GrowthShare(composition.plannedParts, pixels);
                    const double picture = drawing ? growth + (1 - growth) * done : growth * done;
                    bar.Update((i - first + picture) / (end - first));
                };
            };
            // Composed as a single run composes, on the null engine with a registry of
            // the pictures' names; the engine's own registry draws.
            Engine* drawingEngine = engine;
            KIVO* drawingRegistry = registry;
            engine = &nullEngine;
            registry = nullptr;
            if (i < first)
                composition.Compose(skipped);
            else
                composition.Compose(options, share(false));
            delete registry;
            engine = drawingEngine;
            registry = drawingRegistry;
            if (i < first)
                continue;

            PictureRenderer::FitView(options.width, options.height);
            std::optional<CompositionCode> code = CompositionCode::Capture(loadedPictures, error);
            if (code && options.tone)
                code->tone = true;
            const std::string text = code ? code->Text() : "";
            // One line on standard error, naming the picture.
            auto report = [&bar, i, count, &text](const std::string& what) {
                bar.Clear();
                std::fprintf(stderr, "vornaly-render: picture %d of %d%s%s: %s\n", i + 1, count,
                             text.empty() ? "" : " ", text.c_str(), what.c_str());
            };
            if (!code) {
                report(error);
                ++failed;
                continue;
            }
            std::string note = ShowForDrawing(*code, composition.pictureCount);
            if (!note.empty())
                report(note);
            // DIR/CODE.png, or when a file has that name, DIR/CODE_2.png, DIR/CODE_3.png ...
            // ('_' is no character of a code); the picture never replaces a file.
            const std::string path =
                MakeUnderFreeName(folder, text, '_', ".png", maxBatchNames, [&](const std::string& candidate) {
                    struct stat info;
                    if (lstat(candidate.c_str(), &info) == 0) {
                        errno = EEXIST;
                        return false;
                    }
                    return DrawPng(renderer, candidate, options.width, options.height, text, error, share(true), false);
                });
            if (path.empty()) {
                report(errno == EEXIST ? "every name of the picture is taken" : error);
                ++failed;
                continue;
            }
            bar.Clear();
            std::printf("%s %s\n", text.c_str(), path.c_str());
            // A line lost is a picture that no one hears of: the batch stops.
            if (!StandardOutputWritten(error)) {
                report(error);
                ++failed;
                break;
            }
            // The picture is written, but not grown as far as asked.
            if (composition.outOfMemory) {
                report(composition.memoryRefusal.empty() ? "growth stopped: not enough memory for the next generation"
                                                         : composition.memoryRefusal);
                ++failed;
            }
        }
    }
    ResetFractalGlobals();
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // First, before the engine: SDL leaves alone the signals that have a handler.
    FileReplacement::RemoveOnSignals();
    gfxSetFactory(CreateSdlEngine);
    ComposeOptions options;
    std::string error;
    if (!options.Parse(argc, argv, &error)) {
        std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
        return 2;
    }
    if (options.showHelp || options.showVersion) {
        std::fputs(options.showHelp ? ComposeOptions::Usage() : ComposeOptions::VersionText().c_str(), stdout);
        return 0;
    }
    // A drawing without pictures would be black: nothing to draw it with.
    if ((options.Draws() || options.count > 0) && !options.havePictureCount && Composition::PictureFiles().empty()) {
        std::fprintf(stderr, "vornaly-render: %s\n", Composition::NoPicturesMessage().c_str());
        return 1;
    }
    uint32_t runtimeSeed = options.haveRuntimeSeed ? options.runtimeSeed : static_cast<uint32_t>(std::time(nullptr));
    if (options.count > 0)
        return DrawBatch(options, runtimeSeed);
    if (!CheckOutputs(options, error)) {
        std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
        return 2;
    }
    bool writeJson = options.haveJson || !options.Draws();
    bool toStdout = options.jsonPath == "-";
    // Opened now, so that a folder that cannot be written fails before the work; it
    // takes the place of the file there only once complete.
    FileReplacement jsonFile;
    FILE* out = !writeJson ? nullptr : toStdout ? stdout : jsonFile.Open(options.jsonPath, error);
    if (writeJson && !out) {
        std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
        return 2;
    }
    if (options.haveCode) {
        options.haveStreamSeeds = true;
        options.streamSeeds = options.code.seeds;
        options.haveGenerations = true;
        // A varied code's composition is not the seeds': it is grown for the drawing alone.
        options.generations = options.code.varied ? 0 : options.code.generation - 1;
        // A code that names its pictures by content composes as from the set it was
        // made with, whatever is here: its figures are those of its picture.
        if (options.code.byContent) {
            options.havePictureCount = true;
            options.pictureCount = static_cast<int32_t>(options.code.pictures.count);
        }
    }

    ComposeEngine composeEngine;
    gfxInstall(&composeEngine);
    engine = gfxCreate(GFX_VERSION);
    SeedRuntimeRandom(runtimeSeed);
    Composition composition;
    // One progress line for the growth and the picture's drawing, each its share of the
    // time they take together.
    ProgressBar bar(ProgressOutput());
    const double pixels = options.outPath.empty() ? 0.0 : static_cast<double>(options.width) * options.height;
    composition.Compose(options, [&bar, &composition, pixels](double done) {
        bar.Update(done * Composition::GrowthShare(composition.plannedParts, pixels));
    });
    const double growthShare = Composition::GrowthShare(composition.plannedParts, pixels);
    delete registry;
    registry = nullptr;
    engine->Release();
    engine = nullptr;
    gfxUninstall(&composeEngine);
    if (!composition.memoryRefusal.empty()) {
        std::fprintf(stderr, "vornaly-render: %s\n", composition.memoryRefusal.c_str());
        ResetFractalGlobals();
        return 1;
    }

    if (options.DrawsVariations()) {
        std::optional<CompositionCode> parent;
        if (options.haveCode) {
            parent = options.code;
        } else {
            PictureRenderer::FitView(options.width, options.height);
            parent = CompositionCode::Capture(loadedPictures, error);
        }
        const int exitCode = parent ? DrawVariations(options, *parent) : 1;
        if (!parent)
            std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
        return exitCode;
    }

    // The growth is done; the real engine draws what the code shows.
    std::optional<CompositionCode> code;
    std::string drawError;
    bool drawn = !options.Draws() || Draw(options, composition.pictureCount, code, drawError, bar, growthShare);
    bar.Clear();
    std::string codeText = code ? code->Text() : "";
    bool written = true;
    std::string writeError;
    if (writeJson) {
        composition.WriteJson(out, options.writeParts, codeText);
        written = toStdout || jsonFile.Commit(writeError);
    }
    ResetFractalGlobals();
    if (!drawn) {
        std::fprintf(stderr, "vornaly-render: %s\n", drawError.c_str());
        return 1;
    }
    // Standard output that carries the JSON carries the code in it.
    if (!codeText.empty() && !(writeJson && toStdout))
        std::printf("code: %s\n", codeText.c_str());

    if (!written || !StandardOutputWritten(writeError)) {
        std::fprintf(stderr, "vornaly-render: %s\n", writeError.c_str());
        return 1;
    }
    if (composition.outOfMemory) {
        std::fprintf(stderr, "vornaly-render: growth stopped: not enough memory for the next generation\n");
        return 1;
    }
    return 0;
}
