/*
 * Checks the command-line parser of the composing program by building argument lists, passing them
 * through the local Parse helper and inspecting the fields ComposeOptions fills or the error text
 * it writes. The tests cover accepted values, defaults, refusals and their messages, help and
 * version, shard ranges of a batch, output-name rules and seed ranges. Each case parses into a
 * fresh ComposeOptions, so no parsed state carries from one case to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Startup.h"
#include "compose/ComposeOptions.h"

namespace {

// Puts a program name in front of the arguments so they look like argv, where index 0 is the
// program, then calls ComposeOptions::Parse with the count as argc; args is taken by value, so the
// caller's vector is left unchanged.
bool Parse(std::vector<const char*> args, ComposeOptions* options, std::string* error)
{
    args.insert(args.begin(), "vornaly-render");
    return options->Parse(static_cast<int>(args.size()), args.data(), error);
}

} // namespace

// One run sets every stream and runtime option together; each value must land in its own field and
// set its have flag, and 1000000 and 2147483646 are the upper ends that the seed-range test below
// accepts.
TEST(ComposeOptions, ReadsEveryOption)
{
    ComposeOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--seeds", "4,1,1000000", "--seed", "2147483646", "--picture-count", "12", "--generations", "23",
                       "--json", "out.json", "--parts"},
                      &o, &error))
        << error;
    EXPECT_TRUE(o.haveStreamSeeds);
    EXPECT_EQ(o.streamSeeds.transform, 4);
    EXPECT_EQ(o.streamSeeds.mutation, 1);
    EXPECT_EQ(o.streamSeeds.palette, 1000000);
    EXPECT_TRUE(o.haveRuntimeSeed);
    EXPECT_EQ(o.runtimeSeed, 2147483646u);
    EXPECT_TRUE(o.havePictureCount);
    EXPECT_EQ(o.pictureCount, 12);
    EXPECT_TRUE(o.haveGenerations);
    EXPECT_EQ(o.generations, 23);
    EXPECT_EQ(o.jsonPath, "out.json");
    EXPECT_TRUE(o.writeParts);
}

// Round-trips a CompositionCode through its Text form into --code; the parsed code must print the
// same text, and 2048x1 must split into width 2048 and height 1.
TEST(ComposeOptions, ReadsTheDrawingOptions)
{
    CompositionCode written;
    written.seeds = {12, 34, 56};
    written.generation = 4;
    written.zoom = 2.5;
    std::string text = written.Text();
    ComposeOptions o;
    std::string error;
    ASSERT_TRUE(
        Parse({"--code", text.c_str(), "--size", "2048x1", "--animate", "a.webp", "--frames", "f", "--out", "p.png"},
              &o, &error))
        << error;
    EXPECT_TRUE(o.haveCode);
    EXPECT_EQ(o.code.Text(), text);
    EXPECT_EQ(o.width, 2048);
    EXPECT_EQ(o.height, 1);
    EXPECT_EQ(o.animatePath, "a.webp");
    EXPECT_EQ(o.framesDir, "f");
    // Draws() turns true once an output is named; with no arguments it stays false, as the
    // defaults test shows.
    EXPECT_TRUE(o.Draws());
    EXPECT_FALSE(o.glRenderer);
    EXPECT_FALSE(o.tone);
    ComposeOptions toned;
    ASSERT_TRUE(Parse({"--tone", "--out", "p.png"}, &toned, &error)) << error;
    EXPECT_TRUE(toned.tone);

    // The processor draws unless GL is asked for; the last choice counts.
    for (const auto& [choice, gl] : {std::pair{"gl", true}, std::pair{"cpu", false}}) {
        ComposeOptions chosen;
        ASSERT_TRUE(Parse({"--renderer", "gl", "--renderer", choice, "--out", "p.png"}, &chosen, &error)) << error;
        EXPECT_EQ(chosen.glRenderer, gl) << choice;
    }

    // The size uses escaped bytes instead of 'x' between the two numbers; 16384 on each side is
    // accepted, while 16385 is refused in the refusal list, so 16384 is the largest side.
    ComposeOptions largest;
    ASSERT_TRUE(Parse({"--size",
                       "16384\xC3\x97"
                       "16384",
                       "--out", "p.png"},
                      &largest, &error))
        << error;
    EXPECT_EQ(largest.width, 16384);
    EXPECT_EQ(largest.height, 16384);
}

// With --count, --out names a folder and the batch keeps its seed, generations and size; without
// --count, count stays 0.
TEST(ComposeOptions, ReadsABatchWithItsFolder)
{
    ComposeOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--count", "10000", "--out", "pictures", "--seed", "3", "--generations", "5", "--size", "64x48"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.count, 10000);
    EXPECT_EQ(o.outPath, "pictures");
    EXPECT_EQ(o.width, 64);
    EXPECT_EQ(o.height, 48);
    ComposeOptions single;
    ASSERT_TRUE(Parse({"--out", "p.png"}, &single, &error));
    EXPECT_EQ(single.count, 0);
}

// The K shards of a batch take every picture once, in order: consecutive runs of
// pictures, none empty unless there are more shards than pictures.
TEST(ComposeOptions, TheShardsOfABatchTakeEachPictureExactlyOnce)
{
    const struct {
        int32_t count;
        int32_t shards;
    } cases[] = {{12, 3}, {10, 3}, {1, 1}, {7, 7}, {3, 5}, {10000, 10000}, {10000, 7}};
    // The shards run 1..K in order, and next carries the end of the previous shard, so each shard
    // must start where the one before it ended and the last shard must end at count.
    for (const auto& [count, shards] : cases) {
        int32_t next = 0;
        for (int32_t index = 1; index <= shards; ++index) {
            ComposeOptions o;
            std::string error;
            const std::string countText = std::to_string(count);
            const std::string shard = std::to_string(index) + "/" + std::to_string(shards);
            ASSERT_TRUE(Parse({"--count", countText.c_str(), "--shard", shard.c_str(), "--out", "d"}, &o, &error))
                << shard << ": " << error;
            EXPECT_EQ(o.ShardFirst(), next) << count << " in " << shard;
            EXPECT_GE(o.ShardEnd(), o.ShardFirst()) << count << " in " << shard;
            // The largest shard size is count divided by shards, rounded up: 10 pictures in 3
            // shards allows at most (10+3-1)/3 = 4 per shard, and 3 pictures in 5 shards allows at
            // most 1.
            EXPECT_LE(o.ShardEnd() - o.ShardFirst(), (count + shards - 1) / shards) << count << " in " << shard;
            // Empty shards are allowed only when there are more shards than pictures, as in the
            // {3, 5} case.
            if (count >= shards) {
                EXPECT_GT(o.ShardEnd(), o.ShardFirst()) << count << " in " << shard;
            }
            next = o.ShardEnd();
        }
        EXPECT_EQ(next, count) << count << " in " << shards;
    }
    // Without --shard, the one implied shard covers the whole batch, from 0 up to the count of 5.
    ComposeOptions whole;
    std::string error;
    ASSERT_TRUE(Parse({"--count", "5", "--out", "d"}, &whole, &error)) << error;
    EXPECT_EQ(whole.ShardFirst(), 0);
    EXPECT_EQ(whole.ShardEnd(), 5);
}

// With no arguments every have flag stays false, so seeds, counts and generations are left for the
// program to choose; JSON goes to "-", nothing is drawn, and the size is 960 by 960.
TEST(ComposeOptions, DefaultsLeaveEverythingToTheProgram)
{
    ComposeOptions o;
    std::string error;
    ASSERT_TRUE(Parse({}, &o, &error));
    EXPECT_FALSE(o.haveStreamSeeds);
    EXPECT_FALSE(o.haveRuntimeSeed);
    EXPECT_FALSE(o.havePictureCount);
    EXPECT_FALSE(o.haveGenerations);
    EXPECT_EQ(o.jsonPath, "-");
    EXPECT_FALSE(o.writeParts);
    EXPECT_FALSE(o.haveCode);
    EXPECT_FALSE(o.Draws());
    EXPECT_EQ(o.width, 960);
    EXPECT_EQ(o.height, 960);
}

// Each case must fail with a message that is not empty and has no newline. The cases cover the
// wrong number of seeds, a zero, empty, signed or too-large seed, text after a number or a space
// before it, missing values, an unknown option, a stray word, a size side out of range or missing,
// a malformed code, empty paths, an unknown renderer, and the refused pairs: a 4096x4096
// animation, and --picture-count with --frames.
TEST(ComposeOptions, RefusesBadArgumentsWithAMessage)
{
    const std::vector<std::vector<const char*>> cases = {
        {"--seeds", "4,1"},
        {"--seeds", "4,1,1,1"},
        {"--seeds", "0,1,1"},
        {"--seeds", "4,,1"},
        {"--seeds", "4,1,x"},
        {"--seeds", "-4,1,1"},
        {"--seeds", "4,1,2147483648"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed", "12abc"},
        {"--seed", " 5"},
        {"--picture-count", "-1"},
        {"--generations", "x"},
        {"--generations"},
        {"--json"},
        {"--json", ""},
        {"--frobnicate"},
        {"extra"},
        {"--size", "0x16"},
        {"--size", "16385x16"},
        {"--size", "16x"},
        {"--code", "VN2"},
        {"--animate", ""},
        {"--frames", ""},
        {"--renderer", "vulkan"},
        {"--renderer"},
        {"--size", "4096x4096", "--animate", "a.webp"},
        {"--picture-count", "3", "--frames", "f"},
    };
    for (const auto& args : cases) {
        ComposeOptions o;
        std::string error;
        // The failure note shows the second argument only when there is one, because some cases
        // hold a single argument.
        EXPECT_FALSE(Parse(args, &o, &error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Help and version parse without error but set only their own flag and draw nothing; -h and --help
// both set showHelp. VersionText is the program name, the ProgramVersion string and a newline.
TEST(ComposeOptions, HelpAndVersionAreReadAndComposeNothing)
{
    for (const char* flag : {"--help", "-h", "--version"}) {
        ComposeOptions o;
        std::string error;
        ASSERT_TRUE(Parse({flag}, &o, &error)) << flag << ": " << error;
        EXPECT_EQ(o.showHelp, std::string(flag) != "--version") << flag;
        EXPECT_EQ(o.showVersion, std::string(flag) == "--version") << flag;
        EXPECT_FALSE(o.Draws()) << flag;
    }
    EXPECT_EQ(ComposeOptions::VersionText(), std::string("vornaly-render ") + ProgramVersion() + "\n");
}

// Every option form must be accepted by Parse, with the arguments listed beside it, and must begin
// a line of Usage, indented by two spaces and followed by two spaces and at least ten characters
// of description.
TEST(ComposeOptions, HelpGivesEveryOptionALineThatSaysWhatItDoes)
{
    // Each option as its line of the help begins, beside arguments that Parse takes with it.
    const std::vector<std::pair<std::string, std::vector<const char*>>> options = {
        {"--seeds T,M,P", {"--seeds", "1,2,3"}},
        {"--seed N", {"--seed", "7"}},
        {"--picture-count N", {"--picture-count", "3"}},
        {"--generations G", {"--generations", "2"}},
        {"--code CODE",
         {"--code", "VN1-8RFE2ZE-N1TZN00-8CK9FCA-10ZXWWK-85DRK0F-A030000-0000004-0KW0000-000007Z-R000000-000004R"}},
        {"--json FILE|-", {"--json", "-"}},
        {"--parts", {"--parts"}},
        {"--out FILE.png|DIR", {"--out", "a.png"}},
        {"--size WxH", {"--size", "10x20"}},
        {"--animate FILE.webp", {"--animate", "a.webp"}},
        {"--frames DIR", {"--frames", "f"}},
        {"--count N", {"--count", "2", "--out", "d"}},
        {"--shard I/K", {"--count", "2", "--shard", "1/2", "--out", "d"}},
        {"--renderer cpu|gl", {"--renderer", "gl"}},
        {"--tone", {"--tone"}},
        {"-h, --help", {"-h"}},
        {"--version", {"--version"}},
    };
    std::string help = ComposeOptions::Usage();
    for (const auto& [line, args] : options) {
        ComposeOptions o;
        std::string error;
        EXPECT_TRUE(Parse(args, &o, &error)) << line << ": " << error;
        // Searching from a newline plus the indent matches only the start of a line, so an option
        // named inside another option's description does not count.
        size_t at = help.find("\n  " + line + "  ");
        ASSERT_NE(at, std::string::npos) << "no line of its own for " << line;
        size_t end = help.find('\n', at + 1);
        // at points at the newline, so skipping 3 characters (newline and indent) plus the option
        // form leaves the rest of the line; for "--tone" the text starts at at+9, and the padding
        // spaces are trimmed next.
        std::string description = help.substr(at + 3 + line.size(), end - at - 3 - line.size());
        description.erase(0, description.find_first_not_of(' '));
        EXPECT_GE(description.size(), 10u) << line << " is not explained";
    }
}

// A misspelled option must be quoted exactly in the message, and the message must point to --help.
TEST(ComposeOptions, AnUnknownOptionIsNamedWithWhereToLook)
{
    ComposeOptions o;
    std::string error;
    EXPECT_FALSE(Parse({"--verison"}, &o, &error));
    EXPECT_NE(error.find("'--verison'"), std::string::npos) << error;
    EXPECT_NE(error.find("--help"), std::string::npos) << error;
}

// A picture goes into a file named for its format, in any case; standard output is only
// for the JSON, and a batch's --out is a folder, which needs no extension.
TEST(ComposeOptions, OutputNamesMustSayTheFormatThatIsWritten)
{
    struct Case {
        std::vector<const char*> args;
        bool accepted;
        const char* said;
    };
    const Case cases[] = {
        {{"--out", "picture.png"}, true, ""},
        {{"--out", "PICTURE.PNG"}, true, ""},
        {{"--out", "picture.Png"}, true, ""},
        {{"--animate", "growth.WebP"}, true, ""},
        {{"--count", "2", "--out", "folder"}, true, ""},
        {{"--count", "2", "--out", "folder.jpg"}, true, ""},
        {{"--out", "picture.jpg"}, false, "picture.jpg"},
        {{"--out", "picture.webp"}, false, ".png"},
        {{"--out", "picture"}, false, ".png"},
        {{"--out", ".png.txt"}, false, ".png"},
        {{"--animate", "growth.gif"}, false, ".webp"},
        {{"--animate", "growth.png"}, false, ".webp"},
        {{"--out", "-"}, false, "standard output"},
        {{"--animate", "-"}, false, "standard output"},
        {{"--frames", "-"}, false, "standard output"},
        {{"--count", "2", "--out", "-"}, false, "standard output"},
    };
    // Refused cases must name the file they reject, the extension that was expected, or standard
    // output; a batch folder is accepted even with a .jpg name, since its name is not checked for
    // an extension.
    for (const Case& c : cases) {
        ComposeOptions o;
        std::string error;
        std::string args;
        for (const char* arg : c.args)
            args += std::string(arg) + " ";
        // The joined arguments are printed with the error, so a failing case shows the full
        // command it came from.
        EXPECT_EQ(Parse(c.args, &o, &error), c.accepted) << args << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << args << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << args << error;
    }
}

// A composition code holds seeds up to its limit only: a larger seed would be printed
// and embedded as the code of other seeds (1048579 as 3), or as a code that --code
// refuses. A runtime seed past the generator's own range repeats the batch of a seed
// within it. Both are refused, naming the range.
TEST(ComposeOptions, TakesOnlySeedsThatTheCodeAndTheGeneratorTellApart)
{
    // A seed of exactly seedLimit for transform and palette must be accepted and must come back
    // unchanged after writing the code text and reading it again.
    ComposeOptions largest;
    std::string error;
    const std::string limit = std::to_string(CompositionCode::seedLimit);
    const std::string seeds = limit + ",1," + limit;
    ASSERT_TRUE(Parse({"--seeds", seeds.c_str()}, &largest, &error)) << error;
    CompositionCode code;
    code.seeds = largest.streamSeeds;
    std::optional<CompositionCode> read = CompositionCode::Read(code.Text(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->seeds.transform, CompositionCode::seedLimit);
    EXPECT_EQ(read->seeds.palette, CompositionCode::seedLimit);

    struct Case {
        const char* option;
        const char* value;
        const char* range;
    };
    const Case cases[] = {
        {"--seeds", "1000001,1,1", "1..1000000"},    {"--seeds", "1048579,7,1", "1..1000000"},
        {"--seeds", "1,2147483647,1", "1..1000000"}, {"--seed", "0", "1..2147483646"},
        {"--seed", "2147483647", "1..2147483646"},   {"--seed", "2147483649", "1..2147483646"},
        {"--seed", "4294967295", "1..2147483646"},
    };
    // Each refusal must state the allowed range and repeat the value it refused, including values
    // that do not fit 32 bits, such as 4294967295.
    for (const Case& c : cases) {
        ComposeOptions o;
        std::string refusal;
        EXPECT_FALSE(Parse({c.option, c.value}, &o, &refusal)) << c.option << " " << c.value;
        EXPECT_NE(refusal.find(c.range), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.value), std::string::npos) << refusal;
    }
}

// --highlight takes a dotted address such as "3.1.2" and keeps it as given; "1.2" is refused, as
// are an empty address and --highlight combined with a --count batch or with --parts.
TEST(ComposeOptions, HighlightTakesAnAddressAndDrawsOnePicture)
{
    ComposeOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--highlight", "3.1.2", "--out", "p.png"}, &o, &error)) << error;
    EXPECT_EQ(o.highlight, "3.1.2");
    const std::vector<std::vector<const char*>> refused = {
        {"--highlight", "1.2"},
        {"--highlight", "", "--out", "p.png"},
        {"--highlight", "1", "--count", "2", "--out", "dir"},
        {"--highlight", "1", "--parts", "--out", "p.png"},
    };
    for (const auto& args : refused) {
        ComposeOptions r;
        error.clear();
        EXPECT_FALSE(Parse(args, &r, &error)) << args.size();
        EXPECT_FALSE(error.empty());
    }
}
