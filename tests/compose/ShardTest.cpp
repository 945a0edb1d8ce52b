// A batch cut into shards by a job runner: the shards together make the very files of
// the batch made in one run.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/ToolRun.h"

namespace fs = std::filesystem;

namespace {

// File name and bytes of every file in a folder.
std::map<std::string, std::string> Files(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

// The printed lines, "CODE PATH" each, with the folder taken out of the paths, sorted.
std::multiset<std::string> Lines(const std::string& out, const std::string& folder)
{
    std::multiset<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(folder);
        if (at != std::string::npos)
            line.erase(at, folder.size());
        lines.insert(line);
    }
    return lines;
}

} // namespace

TEST(Shards, ThreeShardsThroughGnuParallelMakeTheFilesOfTheWholeBatch)
{
    ASSERT_EQ(std::system("parallel --version >/dev/null 2>&1"), 0)
        << "GNU parallel is missing (Debian's package parallel; scripts/setup.sh installs it)";
    const fs::path whole = TestFile("_whole");
    const fs::path shards = TestFile("_shards");
    fs::remove_all(whole);
    fs::remove_all(shards);
    const std::string batch = "--count 12 --seed 11 --generations 5 --size 160x120 --out ";

    Result one = RunTool(batch + whole.string(), true);
    ASSERT_EQ(one.code, 0) << one.err;

    // Each shard one job, as a cluster's runner would start them; parallel prints each
    // job's lines when it ends.
    const std::string out = TestFile(".parallel.out");
    const std::string command = "cd " VORNALY_RUN_DIR " && parallel --will-cite -j 3 " VORNALY_RENDER " " + batch +
                                shards.string() + " --shard {}/3 ::: 1 2 3 >" + out + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(out);

    const std::map<std::string, std::string> wholeFiles = Files(whole);
    const std::map<std::string, std::string> shardFiles = Files(shards);
    EXPECT_EQ(wholeFiles.size(), 12u);
    ASSERT_EQ(shardFiles.size(), wholeFiles.size());
    for (const auto& [name, bytes] : wholeFiles) {
        auto found = shardFiles.find(name);
        ASSERT_NE(found, shardFiles.end()) << name << " is missing from the shards";
        EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
    EXPECT_EQ(Lines(ReadFile(out), shards.string()), Lines(one.out, whole.string()));
}

// Each shard alone makes its consecutive part of the batch: the second of four makes the
// batch's fourth to sixth pictures, printed in the batch's order.
TEST(Shards, AShardMakesItsPartOfTheBatchInOrder)
{
    const fs::path whole = TestFile("_whole");
    const fs::path part = TestFile("_part");
    fs::remove_all(whole);
    fs::remove_all(part);
    const std::string batch = "--count 12 --seed 11 --generations 5 --size 96x64 --out ";
    Result one = RunTool(batch + whole.string(), true);
    ASSERT_EQ(one.code, 0) << one.err;
    Result second = RunTool(batch + part.string() + " --shard 2/4", true);
    ASSERT_EQ(second.code, 0) << second.err;
    std::istringstream wholeLines(one.out);
    std::vector<std::string> codes;
    for (std::string code, path; wholeLines >> code >> path;)
        codes.push_back(code);
    ASSERT_EQ(codes.size(), 12u);
    std::istringstream partLines(second.out);
    std::vector<std::string> partCodes;
    for (std::string code, path; partLines >> code >> path;)
        partCodes.push_back(code);
    EXPECT_EQ(partCodes, std::vector<std::string>(codes.begin() + 3, codes.begin() + 6));
}
