// vornaly-render: composes as the program does, without a window, writes the
// composition's figures as JSON and draws its last generation as a PNG, its growth as
// an animation, or the picture of a composition code.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/ResourceLoading.h"
#include "fractal/CompositionCode.h"
#include "fractal/FractalReset.h"
#include "fractal/RandomStreams.h"
#include "fractal/SPRITE.h"
#include "platform/SdlEngine.h"
#include "registry/KIVO.h"
#include "tools/compose/ComposeEngine.h"
#include "tools/compose/ComposeOptions.h"
#include "tools/compose/Composition.h"
#include "tools/compose/PictureRenderer.h"
#include "tools/compose/PngRowWriter.h"
#include "tools/compose/WebpAnimation.h"

namespace {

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
bool DrawPng(PictureRenderer& renderer, const std::string& path, int width, int height, const std::string& code,
             std::string& error)
{
    PngRowWriter writer;
    if (!writer.Open(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), PngTexts(code), error))
        return false;
    auto sink = [&writer](const uint8_t* rows, int count, std::string& why) {
        return writer.WriteRows(rows, static_cast<uint32_t>(count), why);
    };
    return renderer.Draw(width, height, sink, error) && writer.Finish(error);
}

// One frame per generation of the code, from the first, each the code at that
// generation: the view and the part size stay the code's, so the first generations'
// few parts show large and every later one divides them.
bool DrawGrowth(PictureRenderer& renderer, const ComposeOptions& options, const CompositionCode& code,
                std::string& error)
{
    const int width = options.width;
    const int height = options.height;
    if (!options.framesDir.empty() && mkdir(options.framesDir.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "can't make the folder '" + options.framesDir + "': " + std::strerror(errno);
        return false;
    }
    std::optional<WebpAnimation> animation;
    if (!options.animatePath.empty())
        animation.emplace(width, height);
    std::vector<uint8_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t generation = 1; generation <= code.generation; ++generation) {
        CompositionCode shown = code;
        shown.generation = generation;
        shown.Show(loadedPictures);
        size_t filled = 0;
        auto collect = [&frame, &filled, width](const uint8_t* rows, int count, std::string&) {
            size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(width) * 4;
            std::memcpy(frame.data() + filled, rows, bytes);
            filled += bytes;
            return true;
        };
        if (!renderer.Draw(width, height, collect, error))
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

// Draws everything the options ask for with the real engine. The code is the one given,
// or the one of the grown composition with its view fitted to the picture.
bool Draw(const ComposeOptions& options, std::optional<CompositionCode>& code, std::string& error)
{
    PictureRenderer renderer;
    if (!renderer.Start(error))
        return false;
    if (options.haveCode) {
        code = options.code;
    } else {
        PictureRenderer::FitView(options.width, options.height);
        code = CompositionCode::Capture(loadedPictures, error);
        if (!code)
            return false;
    }
    // The picture is drawn as the window shows a code, from the pictures loaded here.
    std::string note = code->Show(loadedPictures);
    if (!note.empty())
        std::fprintf(stderr, "vornaly-render: %s\n", note.c_str());
    const std::string text = code->Text();
    if (!options.outPath.empty() && !DrawPng(renderer, options.outPath, options.width, options.height, text, error))
        return false;
    if (!options.animatePath.empty() || !options.framesDir.empty())
        return DrawGrowth(renderer, options, *code, error);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    gfxSetFactory(CreateSdlEngine);
    ComposeOptions options;
    std::string error;
    if (!options.Parse(argc, argv, &error)) {
        std::fprintf(stderr, "vornaly-render: %s\n", error.c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(ComposeOptions::Usage(), stdout);
        return 0;
    }
    bool writeJson = options.haveJson || !options.Draws();
    bool toStdout = options.jsonPath == "-";
    FILE* out = !writeJson ? nullptr : toStdout ? stdout : std::fopen(options.jsonPath.c_str(), "w");
    if (writeJson && !out) {
        std::fprintf(stderr, "vornaly-render: cannot write '%s'\n", options.jsonPath.c_str());
        return 2;
    }
    if (options.haveCode) {
        options.haveStreamSeeds = true;
        options.streamSeeds = options.code.seeds;
        options.haveGenerations = true;
        options.generations = options.code.generation - 1;
    }

    ComposeEngine composeEngine;
    gfxInstall(&composeEngine);
    engine = gfxCreate(GFX_VERSION);
    SeedRuntimeRandom(options.haveRuntimeSeed ? options.runtimeSeed : static_cast<uint32_t>(std::time(nullptr)));
    Composition composition;
    composition.Compose(options);
    delete registry;
    registry = nullptr;
    engine->Release();
    engine = nullptr;
    gfxUninstall(&composeEngine);

    // The growth is done; the real engine draws what the code shows.
    std::optional<CompositionCode> code;
    std::string drawError;
    bool drawn = !options.Draws() || Draw(options, code, drawError);
    std::string codeText = code ? code->Text() : "";
    bool written = true;
    if (writeJson) {
        composition.WriteJson(out, options.writeParts, codeText);
        written = std::fflush(out) == 0 && !std::ferror(out);
        if (!toStdout)
            written = std::fclose(out) == 0 && written;
    }
    ResetFractalGlobals();
    if (!drawn) {
        std::fprintf(stderr, "vornaly-render: %s\n", drawError.c_str());
        return 1;
    }
    // Standard output that carries the JSON carries the code in it.
    if (!codeText.empty() && !(writeJson && toStdout))
        std::printf("code: %s\n", codeText.c_str());

    if (!written) {
        std::fprintf(stderr, "vornaly-render: writing '%s' failed\n", options.jsonPath.c_str());
        return 1;
    }
    if (composition.outOfMemory) {
        std::fprintf(stderr, "vornaly-render: growth stopped: not enough memory for the next generation\n");
        return 1;
    }
    return 0;
}
