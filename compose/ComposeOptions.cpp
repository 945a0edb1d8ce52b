/*
 * Turns the vornaly-render command line into the fields of ComposeOptions and reports the first
 * problem it meets as a message in *error, with Parse returning false. Parse reads the arguments
 * left to right: the four flags set a boolean, and every other known option takes the next
 * argument as its value and checks it on the spot. Once all arguments are read, a second pass
 * checks how the options combine, since many are legal alone but not together. Usage and
 * VersionText only supply the text that the caller prints for --help and --version.
 */
#include "compose/ComposeOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/Startup.h"
#include "fractal/Variation.h"

namespace {

// A whole decimal number within [low, high], nothing before or after it.
bool ReadNumber(const std::string& text, long long low, long long high, long long* value)
{
    // strtoll would skip leading spaces and accept a '+', so this first-character test is what
    // rejects " 5" and "+5".
    if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    // strtoll clamps an out-of-range number and reports it only through errno, so errno has to be
    // cleared first or an older error would be read as this one.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // A trailing character rejects the text: "12a" stops at 'a', and a lone "-" parses no digits,
    // which leaves end on the '-'. The range check comes after the overflow check, so a clamped
    // value can never pass as in range.
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *value = v;
    return true;
}

// The name ends in `extension`, in any case.
bool HasExtension(const std::string& name, const std::string& extension)
{
    // The name must be longer than the extension, so a name that is only ".png" is refused.
    if (name.size() <= extension.size())
        return false;
    for (size_t i = 0; i < extension.size(); ++i) {
        char c = name[name.size() - extension.size() + i];
        // Only the name's side is lowered, so `extension` must be passed in lower case: "OUT.PNG"
        // matches ".png", but ".PNG" would match nothing. The cast to unsigned char keeps tolower
        // defined for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(c)) != extension[i])
            return false;
    }
    return true;
}

} // namespace

const char* ComposeOptions::Usage()
{
    return "usage: vornaly-render [--seeds T,M,P] [--seed N] [--picture-count N] [--generations G]\n"
           "                      [--code CODE] [--json FILE|-] [--parts] [--out FILE.png] [--size WxH]\n"
           "                      [--animate FILE.webp] [--frames DIR] [--renderer cpu|gl]\n"
           "                      [--tone] [--highlight ADDRESS] [--pictures DIR]\n"
           "       vornaly-render --variations N --out DIR [--strength S] [--code CODE | --seeds T,M,P]\n"
           "                      [--size WxH] [--pictures DIR]\n"
           "       vornaly-render --count N --out DIR [--shard I/K] [--seed N] [--generations G]\n"
           "                      [--size WxH] [--renderer cpu|gl] [--tone]\n"
           "Composes a Vornaly picture without a window: prints its figures as JSON, or draws it.\n"
           "\n"
           "  --seeds T,M,P         the composition's three stream seeds, each 1..2147483647\n"
           "  --seed N              seed of the runtime generator, 0..4294967295 (default: the time)\n"
           "  --picture-count N     compose with N stand-in pictures instead of pix/ (no drawing)\n"
           "  --generations G       generation steps after the first (default: grow as the window does)\n"
           "  --code CODE           the picture of a composition code: seeds, generation, view, colours\n"
           "  --json FILE|-         write the figures as JSON into FILE or to standard output (-)\n"
           "  --parts               add every part of the last generation to the JSON\n"
           "  --out FILE.png|DIR    draw the picture into a PNG; with --count the folder for the pictures\n"
           "  --size WxH            the picture's size, each side 1..16384 (default 960x960)\n"
           "  --animate FILE.webp   draw the growth as an animated WebP, one frame per generation\n"
           "  --frames DIR          write the frames of the growth as DIR/frame-001.png ...\n"
           "  --count N             make and draw N random compositions, 1..10000, into --out DIR\n"
           "  --shard I/K           with --count: make only the I-th of K parts of the batch (I 1..K)\n"
           "  --renderer cpu|gl     draw on the processor (default) or through the window's GL renderer\n"
           "  --tone                tone mode: light adds up without bound, shown through a tone curve\n"
           "  --highlight ADDRESS   draw the descendants of the part at ADDRESS (such as 3.1.2) lit, the\n"
           "                        rest dimmed\n"
           "  --pictures DIR        take the PNG files of DIR too, after your own pictures (repeatable)\n"
           "  --variations N        draw the first N variations, 1..1000, into --out DIR, each with its code\n"
           "  --strength S          how far the variations move, 1 (a little) .. 4 (boldly), default 2\n"
           "  -h, --help            print this help and exit\n"
           "  --version             print the version and exit\n";
}

std::string ComposeOptions::VersionText()
{
    return std::string("vornaly-render ") + ProgramVersion() + "\n";
}

bool ComposeOptions::Parse(int argc, const char* const* argv, std::string* error)
{
    // Index 0 is the program's own name. Repeating an option is allowed, and the last value wins,
    // except for --pictures, which collects every value.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--parts") {
            writeParts = true;
            continue;
        }
        if (option == "--tone") {
            tone = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            showHelp = true;
            continue;
        }
        if (option == "--version") {
            showVersion = true;
            continue;
        }
        // Every option named here must be handled by a branch below. The final else branch serves
        // --json alone, so a new value option needs its own branch before that else, or it would
        // be parsed as --json.
        bool takesValue = option == "--seeds" || option == "--seed" || option == "--picture-count" ||
                          option == "--generations" || option == "--json" || option == "--out" || option == "--size" ||
                          option == "--code" || option == "--animate" || option == "--frames" || option == "--count" ||
                          option == "--shard" || option == "--renderer" || option == "--pictures" ||
                          option == "--variations" || option == "--strength" || option == "--highlight";
        if (!takesValue) {
            *error = "unknown option '" + option + "'; vornaly-render --help lists the options";
            return false;
        }
        // Without this test, ++i below would read past the end of argv.
        if (i + 1 >= argc) {
            *error = option + " needs a value";
            return false;
        }
        // The value is taken whatever it looks like: "--out --tone" sets outPath to "--tone" and
        // does not turn on tone mode.
        std::string value = argv[++i];
        long long number = 0;
        if (option == "--seeds") {
            std::vector<std::string> pieces;
            size_t start = 0;
            // Splits at each comma: "3,7,1" gives three pieces. "3,7" gives two and "3,7,1," gives
            // four, and both fail the count test. "3,,1" gives an empty piece, which ReadNumber
            // refuses.
            for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
                pieces.push_back(value.substr(start, comma - start));
            pieces.push_back(value.substr(start));
            long long seeds[3] = {0, 0, 0};
            bool good = pieces.size() == 3;
            for (size_t k = 0; good && k < 3; ++k)
                good = ReadNumber(pieces[k], 1, CompositionCode::seedLimit, &seeds[k]);
            // A larger seed would be printed and embedded as another composition's code.
            if (!good) {
                *error = "--seeds needs three whole numbers 1.." + std::to_string(CompositionCode::seedLimit) +
                         " (the seeds a composition code holds) separated by commas, not '" + value + "'";
                return false;
            }
            haveStreamSeeds = true;
            streamSeeds = {static_cast<int32_t>(seeds[0]), static_cast<int32_t>(seeds[1]),
                           static_cast<int32_t>(seeds[2])};
        } else if (option == "--seed") {
            // Any other seed would make the very batch of a seed in this range.
            if (!ReadNumber(value, 1, greatestRuntimeSeed, &number)) {
                *error =
                    "--seed needs a whole number 1.." + std::to_string(greatestRuntimeSeed) + ", not '" + value + "'";
                return false;
            }
            haveRuntimeSeed = true;
            runtimeSeed = static_cast<uint32_t>(number);
        } else if (option == "--picture-count") {
            // Zero is a valid picture count, so havePictureCount records that the option was
            // given, not the value.
            if (!ReadNumber(value, 0, 1000000, &number)) {
                *error = "--picture-count needs a whole number 0..1000000, not '" + value + "'";
                return false;
            }
            havePictureCount = true;
            pictureCount = static_cast<int32_t>(number);
        } else if (option == "--generations") {
            if (!ReadNumber(value, 0, 1000000, &number)) {
                *error = "--generations needs a whole number 0..1000000, not '" + value + "'";
                return false;
            }
            haveGenerations = true;
            generations = static_cast<int32_t>(number);
        } else if (option == "--count") {
            // --count has no have-flag: its least valid value is 1, so count > 0 is the later test
            // for batch mode. --variations below works the same way.
            if (!ReadNumber(value, 1, maxCount, &number)) {
                *error = "--count needs a whole number 1.." + std::to_string(maxCount) + ", not '" + value + "'";
                return false;
            }
            count = static_cast<int32_t>(number);
        } else if (option == "--pictures") {
            if (value.empty()) {
                *error = "--pictures needs a folder name";
                return false;
            }
            pictureFolders.push_back(value);
        } else if (option == "--variations") {
            if (!ReadNumber(value, 1, maxVariations, &number)) {
                *error =
                    "--variations needs a whole number 1.." + std::to_string(maxVariations) + ", not '" + value + "'";
                return false;
            }
            variations = static_cast<int32_t>(number);
        } else if (option == "--strength") {
            if (!ReadNumber(value, leastVariationStrength, greatestVariationStrength, &number)) {
                *error = "--strength needs a whole number " + std::to_string(leastVariationStrength) + ".." +
                         std::to_string(greatestVariationStrength) + ", not '" + value + "'";
                return false;
            }
            strength = static_cast<int32_t>(number);
        } else if (option == "--shard") {
            const size_t slash = value.find('/');
            long long index = 0, parts = 0;
            if (slash == std::string::npos || !ReadNumber(value.substr(slash + 1), 1, maxCount, &parts) ||
                !ReadNumber(value.substr(0, slash), 1, parts, &index)) {
                *error = "--shard needs I/K, the I-th of K parts (K 1.." + std::to_string(maxCount) +
                         ", I 1..K), not '" + value + "'";
                return false;
            }
            // shardCount stays 0 unless --shard is given, and the check after the loop relies on
            // that.
            shardIndex = static_cast<int32_t>(index);
            shardCount = static_cast<int32_t>(parts);
        } else if (option == "--renderer") {
            if (value != "cpu" && value != "gl") {
                *error = "--renderer needs cpu or gl, not '" + value + "'";
                return false;
            }
            // Any value other than the two listed has already been refused, so the test for "gl"
            // decides the whole choice.
            glRenderer = value == "gl";
        } else if (option == "--out") {
            if (value.empty()) {
                *error = "--out needs a file name";
                return false;
            }
            outPath = value;
        } else if (option == "--size") {
            // "960x960"; the multiplication sign of "960×960" is accepted as well.
            size_t cross = value.find('x');
            size_t crossLength = 1;
            // No 'x' in the value, so the other separator is tried. crossLength records how many
            // bytes it takes, so that the height starts just past it.
            if (cross == std::string::npos) {
                cross = value.find("\xC3\x97");
                crossLength = 2;
            }
            long long w = 0, h = 0;
            // The first separator splits the text: "960x540" has cross 3, giving width "960" and
            // height "540". "x960" leaves an empty width, which ReadNumber refuses.
            if (cross == std::string::npos || !ReadNumber(value.substr(0, cross), 1, maxSide, &w) ||
                !ReadNumber(value.substr(cross + crossLength), 1, maxSide, &h)) {
                *error = "--size needs WIDTHxHEIGHT, each 1.." + std::to_string(maxSide) + ", not '" + value + "'";
                return false;
            }
            width = static_cast<int32_t>(w);
            height = static_cast<int32_t>(h);
        } else if (option == "--code") {
            std::string reason;
            // Read fills `reason` when it fails, and that text is passed on to the user after the
            // option name.
            std::optional<CompositionCode> read = CompositionCode::Read(value, reason);
            if (!read) {
                *error = "--code: " + reason;
                return false;
            }
            haveCode = true;
            code = *read;
        } else if (option == "--highlight") {
            if (value.empty()) {
                *error = "--highlight needs an address such as 3.1.2.2";
                return false;
            }
            highlight = value;
        } else if (option == "--animate" || option == "--frames") {
            if (value.empty()) {
                *error = option + " needs a " + (option == "--frames" ? "folder" : "file") + " name";
                return false;
            }
            (option == "--frames" ? framesDir : animatePath) = value;
        } else {
            // Only --json reaches here. For it, "-" is a valid value meaning standard output; the
            // table further down refuses "-" for the other outputs.
            if (value.empty()) {
                *error = "--json needs a file name or -";
                return false;
            }
            haveJson = true;
            jsonPath = value;
        }
    }
    // The checks below run only after every argument is read, so option order on the line does not
    // matter. Their own order decides which message is shown when several rules are broken.
    if (haveCode && (haveStreamSeeds || havePictureCount || haveGenerations)) {
        *error = "--code holds the seeds, pictures and generation: it takes no --seeds, --picture-count or "
                 "--generations";
        return false;
    }
    // The JSON's figures are those of a composition of seeds, which a variation is not.
    if (haveCode && code.varied && (haveJson || writeParts || (!Draws() && variations == 0))) {
        *error = "--code of a variation (VN3) draws only: it takes --out, --animate or --frames, not --json or --parts";
        return false;
    }
    // --shard only divides a --count batch, and count is still 0 if --count was not given.
    if (shardCount > 0 && count == 0) {
        *error = "--shard cuts a batch: it needs --count N";
        return false;
    }
    // Variation mode writes a folder of its own pictures, so it refuses the single-picture and
    // batch outputs and requires an output folder.
    if (variations > 0) {
        if (count > 0 || !animatePath.empty() || !framesDir.empty() || haveJson || writeParts) {
            *error = "--variations draws pictures of its own: it takes no --count, --animate, --frames, --json or "
                     "--parts";
            return false;
        }
        if (outPath.empty()) {
            *error = "--variations needs --out DIR, the folder for its pictures";
            return false;
        }
    }
    // count > 0 means batch mode, because --count accepts nothing below 1.
    if (count > 0) {
        // Each picture of a batch has its own seeds and its own file: what names a single
        // picture or its figures has no place in it.
        if (haveCode || haveStreamSeeds || !animatePath.empty() || !framesDir.empty() || haveJson || writeParts) {
            *error = "--count makes compositions of its own: it takes no --code, --seeds, --animate, --frames, "
                     "--json or --parts";
            return false;
        }
        if (outPath.empty()) {
            *error = "--count needs --out DIR, the folder for its pictures";
            return false;
        }
    }
    // Only the JSON goes to standard output; a picture, an animation or frames go to
    // files of the format that their names say.
    const struct {
        const char* option;
        // `path` is a reference to the member, so each row sees the value that was parsed, not a
        // copy made when the table was built.
        const std::string& path;
        const char* what;
    } written[] = {{"--out", outPath, count > 0 || variations > 0 ? "into a folder" : "a file"},
                   {"--animate", animatePath, "a file"},
                   {"--frames", framesDir, "into a folder"}};
    for (const auto& [option, path, what] : written) {
        // "-" is refused for all three outputs: only the JSON may go to standard output.
        if (path == "-") {
            *error =
                std::string(option) + " writes " + what + ", not to standard output: give it a name instead of '-'";
            return false;
        }
    }
    // With --count or --variations, outPath names a folder, so its extension is checked only for a
    // single picture. "out.PNG" passes, because HasExtension ignores case.
    if (count == 0 && variations == 0 && !outPath.empty() && !HasExtension(outPath, ".png")) {
        *error = "--out writes PNG only: its file name must end in .png, not '" + outPath + "'";
        return false;
    }
    if (!animatePath.empty() && !HasExtension(animatePath, ".webp")) {
        *error = "--animate writes an animated WebP: its file name must end in .webp, not '" + animatePath + "'";
        return false;
    }
    // The lit parts are moved to the end of NEXT to be drawn last.
    if (!highlight.empty() && (outPath.empty() || count > 0 || writeParts)) {
        *error = "--highlight draws one picture: it needs --out FILE.png and takes no --count or --parts";
        return false;
    }
    // Stand-in pictures have nothing to draw with.
    if (havePictureCount && Draws()) {
        *error = "--picture-count composes without pictures: it cannot be drawn";
        return false;
    }
    // Both --animate and --frames draw one picture per generation, so the same size limit applies
    // to either.
    bool frames = !animatePath.empty() || !framesDir.empty();
    if (frames && (width > maxFrameSide || height > maxFrameSide)) {
        *error = "--animate and --frames draw at most " + std::to_string(maxFrameSide) + "x" +
                 std::to_string(maxFrameSide) + ", not " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // Reached only if every value and combination passed. Options that were never given keep the
    // values the fields already held.
    return true;
}
