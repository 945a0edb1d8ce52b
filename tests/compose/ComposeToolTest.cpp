/*
 * Runs the compose tool through RunTool and checks its exit code, its standard output and error,
 * and the JSON it writes to standard output or to a file. The JSON is searched by plain substring
 * counts, not parsed, so each check depends on the exact spacing the tool prints. WithoutTimes
 * removes the measured seconds so that two runs can be compared as text. The last test runs the
 * render tool itself with std::system, twice per seed set, and compares the PNG bytes before
 * counting bright channel values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <stb/stb_image.h>

#include "tests/kit/ToolRun.h"

TEST(ComposeTool, BadArgumentsExitWithCodeTwoAndOneLine)
{
    // Each of these argument strings is expected to be refused before any output: code 2, empty
    // standard output, and a message of exactly one line.
    for (const char* args : {"--seeds 1,2", "--generations -3", "--unknown", "--json"}) {
        Result r = RunTool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_EQ(Count(r.err, "\n"), 1u) << args << ": " << r.err;
    }
}

TEST(ComposeTool, SmallCompositionHasEveryKeyAndItsGenerations)
{
    // "--json -" sends the JSON to standard output, which is why r.out is searched here.
    Result r = RunTool("--seeds 4,1,1 --picture-count 12 --generations 3 --parts --json -");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string& json = r.out;
    for (const char* key : {"\"seeds\"", "\"transform\"", "\"mutation\"", "\"palette\"", "\"pictureCount\"",
                            "\"transformCount\"", "\"transforms\"", "\"generations\"", "\"parts\""})
        EXPECT_NE(json.find(key), std::string::npos) << key;
    EXPECT_NE(json.find("\"seeds\": {\"transform\": 4, \"mutation\": 1, \"palette\": 1}"), std::string::npos);
    EXPECT_NE(json.find("\"pictureCount\": 12"), std::string::npos);
    EXPECT_NE(json.find("\"transformCount\": 2"), std::string::npos);
    EXPECT_EQ(Count(json, "\"picture\": "), 2u);
    // Generations of 2, 4, 8 and 16 parts; the last one's parts are listed.
    for (const char* parts : {"\"parts\": 2,", "\"parts\": 4,", "\"parts\": 8,", "\"parts\": 16,"})
        EXPECT_EQ(Count(json, parts), 1u) << parts;
    // One minScale and one partScale per generation: with --generations 3 that is the starting
    // generation plus three, four in all.
    EXPECT_EQ(Count(json, "\"minScale\""), 4u);
    EXPECT_EQ(Count(json, "\"partScale\""), 4u);
    size_t partsList = json.find("\"parts\": [");
    ASSERT_NE(partsList, std::string::npos);
    // Counted only from the parts list onward, each part row begins a new line indented four
    // spaces with '['; 16 matches the size of the last generation.
    EXPECT_EQ(Count(json.substr(partsList), "\n    ["), 16u);
    // 256 palette entries plus the 16 parts are the bracketed rows.
    size_t paletteList = json.find("\"palette\": [");
    size_t generations = json.find("\"generations\"");
    // The substring stops at the generations key, so brackets in the generation entries are not
    // counted.
    EXPECT_EQ(Count(json.substr(paletteList, generations - paletteList), "["), 257u);
    // The document ends with its closing brace followed by a single newline.
    EXPECT_EQ(json.back(), '\n');
    EXPECT_EQ(json[json.size() - 2], '}');
}

namespace {

// The JSON without the times measured in the run, which no two runs share.
std::string WithoutTimes(std::string json)
{
    for (const char* key : {"\"growSeconds\": ", "\"drawSeconds\": "}) {
        const size_t at = json.find(key);
        if (at == std::string::npos)
            continue;
        const size_t from = at + std::string(key).size();
        // Removes only the value, keeping the key and the comma. If no comma follows, find gives
        // npos and erase clamps the count, cutting to the end.
        json.erase(from, json.find(',', from) - from);
    }
    return json;
}

} // namespace

TEST(ComposeTool, SameSeedsGiveTheSameCompositionAndRuntimeSeedDrawsTheStreamSeeds)
{
    Result a = RunTool("--seed 77 --picture-count 5 --generations 2");
    Result b = RunTool("--seed 77 --picture-count 5 --generations 2");
    Result c = RunTool("--seed 78 --picture-count 5 --generations 2");
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(WithoutTimes(a.out), WithoutTimes(b.out));
    EXPECT_NE(WithoutTimes(a.out), WithoutTimes(c.out));
    // With only --seed given, the transform seed written into the JSON is checked not to be zero.
    EXPECT_EQ(a.out.find("\"transform\": 0,"), std::string::npos);
}

TEST(ComposeTool, DefaultGrowthStopsAtTheFirstGenerationOfTheAutomaticLimit)
{
    // Five transforms: 5 .. 78125, the first generation of 20000 parts or more.
    Result r = RunTool("--seeds 3,7,1 --picture-count 2");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"transformCount\": 5"), std::string::npos);
    EXPECT_NE(r.out.find("\"parts\": 78125,"), std::string::npos);
    // 390625 is the next generation (78125 × 5); its absence shows growth stopped at the first
    // generation past the limit.
    EXPECT_EQ(r.out.find("\"parts\": 390625,"), std::string::npos);
}

TEST(ComposeTool, WritesToAFileAndRefusesAnUnwritableOne)
{
    std::string path = ::testing::TempDir() + "compose_written.json";
    Result r = RunTool("--seeds 4,1,1 --picture-count 1 --generations 0 --json " + path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    std::string json = ReadFile(path);
    EXPECT_NE(json.find("\"pictureCount\": 1"), std::string::npos);
    // Even with --generations 0 one generation entry is written, so minX appears exactly once.
    EXPECT_EQ(Count(json, "\"minX\""), 1u);

    // An output in a folder that does not exist gets code 2, the same as a bad argument.
    Result bad = RunTool("--json /nonexistent-folder/x.json");
    EXPECT_EQ(bad.code, 2);
}

// Drawn with the real engine from the run folder's pictures: never black, and the
// same command gives the same picture byte for byte.
TEST(ComposeTool, DrawsTheSamePictureTwiceAndNeverBlack)
{
    for (const char* seeds : {"4,1,1", "7,3,9", "123,45,6"}) {
        std::string first = TestFile("_a.png");
        std::string second = TestFile("_b.png");
        std::string args = std::string("--seeds ") + seeds + " --generations 9 --size 320x240 --out ";
        for (const std::string& png : {first, second}) {
            // Runs from the run folder, where the engine finds its pictures; both runs share the
            // same arguments apart from the output path.
            std::string command = std::string("cd ") + VORNALY_RUN_DIR + " && " + VORNALY_RENDER + " " + args + png;
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        std::string bytes = ReadFile(first);
        EXPECT_EQ(bytes, ReadFile(second)) << seeds;

        int width = 0, height = 0, channels = 0;
        // Asking for 3 channels makes the buffer width × height × 3 bytes whatever the PNG stores.
        stbi_uc* pixels = stbi_load(first.c_str(), &width, &height, &channels, 3);
        ASSERT_NE(pixels, nullptr) << seeds;
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        int lit = 0;
        for (int i = 0; i < width * height * 3; ++i)
            lit += pixels[i] > 16;
        stbi_image_free(pixels);
        EXPECT_GT(lit, 500) << seeds;
    }
}
