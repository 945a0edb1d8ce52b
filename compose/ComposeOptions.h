#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fractal/CompositionCode.h"
#include "fractal/RandomStreams.h"

// The command line of vornaly-render.
class ComposeOptions {
public:
    // Stream seeds to use instead of drawing them from the runtime generator.
    bool haveStreamSeeds = false;
    StreamSeeds streamSeeds = {0, 0, 0};
    // Seed of the runtime generator; unset: the calendar time.
    bool haveRuntimeSeed = false;
    uint32_t runtimeSeed = 0;
    // Pictures in the registry; unset: the PNG files found in pix/.
    bool havePictureCount = false;
    int32_t pictureCount = 0;
    // Generation steps after the first generation; unset: grow as the program does by
    // itself, until a generation has the automatic limit of parts or more.
    bool haveGenerations = false;
    int32_t generations = 0;
    // Where the JSON goes; "-" is standard output. Without --json the JSON goes to
    // standard output unless a picture is asked for.
    bool haveJson = false;
    std::string jsonPath = "-";
    // The picture to draw instead of composing one: its seeds, generation and view.
    // Excludes --seeds, --picture-count and --generations.
    bool haveCode = false;
    CompositionCode code;
    // The PNG to draw the last generation into, and its size: each side 1..maxSide.
    // With a count, the folder that the pictures go into.
    std::string outPath;
    // Compositions to make and draw in one run, 1..maxCount, each with stream seeds of
    // its own from the runtime generator; 0: one, written to outPath as a file.
    int32_t count = 0;
    // With a count: the batch is cut into shardCount parts of consecutive pictures and
    // only part shardIndex (1..shardCount) is made, as the whole batch would make it;
    // shardCount 0: the whole batch.
    int32_t shardIndex = 0;
    int32_t shardCount = 0;
    int32_t width = 960;
    int32_t height = 960;
    // The growth, one frame per generation, as an animated WebP and as PNG files in a
    // folder; frames are at most maxFrameSide on each side.
    std::string animatePath;
    std::string framesDir;
    // Every part of the last generation is written too.
    bool writeParts = false;
    // The lineage address (digits 1..transformCount from the first generation) whose
    // subtree is drawn lit over the rest dimmed; empty: none.
    std::string highlight;
    // Draws through the engine's GL renderer, as the window does, instead of on the processor.
    bool glRenderer = false;
    // Tone mode: the code of what is drawn has it (a code given keeps its brightness).
    bool tone = false;
    // Folders of more pictures (--pictures DIR, any number), after the user's own.
    std::vector<std::string> pictureFolders;
    // --variations N: the first N variations of the composition (the code's, or the one
    // composed) are drawn into the folder outPath, each under its own code; 0: none.
    int32_t variations = 0;
    // The strength of the variations, leastVariationStrength..greatestVariationStrength.
    int32_t strength = 2;
    // --help (-h) and --version: answered on standard output, nothing is composed.
    bool showHelp = false;
    bool showVersion = false;

    static constexpr int32_t maxSide = 16384;
    static constexpr int32_t maxFrameSide = 2048;
    static constexpr int32_t maxCount = 10000;
    static constexpr int32_t maxVariations = 1000;

    // The pictures of the batch that this run makes: first .. end - 1.
    int32_t ShardFirst() const
    {
        return shardCount > 0 ? static_cast<int32_t>(int64_t{count} * (shardIndex - 1) / shardCount) : 0;
    }
    int32_t ShardEnd() const
    {
        return shardCount > 0 ? static_cast<int32_t>(int64_t{count} * shardIndex / shardCount) : count;
    }

    // A picture, an animation or frames are asked for: the real engine draws.
    bool Draws() const { return !outPath.empty() || !animatePath.empty() || !framesDir.empty(); }
    // outPath is a folder of variations rather than one picture.
    bool DrawsVariations() const { return variations > 0; }

    // Reads argv[1..argc-1]. On a bad argument returns false with a one-line message.
    [[nodiscard]] bool Parse(int argc, const char* const* argv, std::string* error);

    // The help of --help: the usage and one line for every option.
    static const char* Usage();
    // What --version prints: the program's name and the build's version.
    static std::string VersionText();
};
