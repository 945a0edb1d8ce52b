// What vornaly-render does with the paths it writes: what is there already, a full
// disk, a full standard output, an interrupt.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/ToolRun.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, emptied first.
fs::path Folder(const std::string& name)
{
    fs::path folder = TestFile("_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

mode_t Mode(const fs::path& path)
{
    struct stat info = {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The names in a folder that are none of `expected`: temporary files left behind.
std::vector<std::string> Others(const fs::path& folder, const std::vector<std::string>& expected)
{
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            others.push_back(name);
    }
    return others;
}

std::string Beginning(const std::string& text, size_t length)
{
    return text.substr(0, std::min(length, text.size()));
}

const std::string seeds = "--seeds 4,1,1 --generations 3 --size 64x64 ";

} // namespace

// Each output reached through a link to someone's private file replaces that file: the
// link stays, the file keeps its permissions and holds the new content, and no
// temporary file is left beside either.
TEST(RenderOutput, EachOutputWritesThroughALinkAndKeepsThePermissions)
{
    struct Case {
        const char* option;
        const char* name;
        // The first bytes of what the file holds afterwards.
        std::string start;
    };
    const Case cases[] = {
        {"--out", "picture.png", "\x89PNG"},
        {"--json", "figures.json", "{\n  \"code\": \"VN4-"},
        {"--animate", "growth.webp", "RIFF"},
        {"--frames", "frames", "\x89PNG"},
    };
    for (const Case& c : cases) {
        fs::path folder = Folder(c.name);
        fs::path kept = folder / "kept";
        fs::path link = folder / c.name;
        fs::create_directory(folder / "private");
        fs::path file = folder / "private" / "file";
        std::ofstream(file) << "old";
        chmod(file.c_str(), 0600);
        std::string option = std::string(c.option) + " " + link.string();
        std::string args = seeds + option;
        if (std::string(c.option) == "--frames") {
            // The first frame's file is the link.
            fs::create_directory(link);
            fs::create_symlink(file, link / "frame-001.png");
            link = link / "frame-001.png";
        } else {
            fs::create_symlink(file, link);
        }
        if (std::string(c.option) != "--out")
            args += " --out " + (folder / "also.png").string();
        Result r = RunTool(args, true);
        ASSERT_EQ(r.code, 0) << c.option << ": " << r.err;
        EXPECT_TRUE(fs::is_symlink(link)) << c.option;
        EXPECT_EQ(Beginning(ReadFile(file.string()), c.start.size()), c.start) << c.option;
        EXPECT_EQ(Mode(file), 0600u) << c.option;
        EXPECT_EQ(Others(folder / "private", {"file"}), std::vector<std::string>{}) << c.option;
        EXPECT_EQ(Others(folder, {c.name, "private", "also.png"}), std::vector<std::string>{}) << c.option;
    }
}

// Before any work, the tool refuses to write over what is not a file (a device, a
// pipe, a folder, or a link to one), and one file named for two outputs; what is there
// stays as it was.
TEST(RenderOutput, RefusesWhatIsNoFileAndOneFileForTwoOutputs)
{
    fs::path folder = Folder("refused");
    const std::string f = folder.string() + "/";
    fs::create_symlink("/dev/null", folder / "null.png");
    ASSERT_EQ(mkfifo((f + "pipe.json").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.png");
    fs::create_directory(folder / "frames");
    std::ofstream(f + "picture.png") << "old";
    fs::create_symlink("picture.png", folder / "link.webp");
    struct Case {
        std::string args;
        std::string said;
    };
    const Case cases[] = {
        {"--json /dev/null --out " + f + "new.png", "it is a character device"},
        {"--out " + f + "null.png", "it is a link to a character device"},
        {"--json " + f + "pipe.json", "named pipe"},
        {"--out " + f + "folder.png", "folder"},
        {"--json " + f + "picture.png --out " + f + "picture.png", "--out and --json name the same file"},
        {"--json " + f + "new.png --out " + f + "../" + folder.filename().string() + "/./new.png",
         "--out and --json name the same file"},
        {"--out " + f + "picture.png --animate " + f + "link.webp", "--out and --animate name the same file"},
        {"--out " + f + "frames/frame-002.png --frames " + f + "frames",
         "--out names '" + f + "frames/frame-002.png', a frame"},
        {"--json " + f + "new.json --out " + f + "new.png --frames " + f + "new.json",
         "--json and --frames name the same path"},
    };
    for (const Case& c : cases) {
        Result r = RunTool(seeds + c.args, true);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(Count(r.err, "\n"), 1u) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << ": " << r.err;
    }
    struct stat info = {};
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_TRUE(fs::is_symlink(folder / "null.png"));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.json"));
    EXPECT_TRUE(fs::is_empty(folder / "folder.png"));
    EXPECT_TRUE(fs::is_empty(folder / "frames"));
    EXPECT_EQ(ReadFile(f + "picture.png"), "old");
    EXPECT_EQ(Others(folder, {"null.png", "pipe.json", "folder.png", "frames", "picture.png", "link.webp"}),
              std::vector<std::string>{});
}

// A write that fails part way (a file size limit fails it as a full disk does) says
// why, for every kind of output, and leaves what was there before as it was.
TEST(RenderOutput, AFailedWriteSaysWhyAndKeepsTheFileThatWasThere)
{
    struct Case {
        const char* option;
        const char* name;
        const char* rest;
    };
    const Case cases[] = {
        {"--out", "picture.png", "--seeds 4,1,1 --generations 6 --size 320x320"},
        {"--frames", "frames", "--seeds 4,1,1 --generations 6 --size 320x320"},
        {"--animate", "growth.webp", "--seeds 4,1,1 --generations 6 --size 320x320"},
        {"--json", "figures.json", "--seeds 4,1,1 --picture-count 12 --generations 3 --parts"},
        {"--count 1 --out", "batch", "--seed 5 --generations 6 --size 320x320"},
    };
    for (const Case& c : cases) {
        fs::path folder = Folder(c.name);
        fs::path path = folder / c.name;
        fs::path old = std::string(c.name) == "frames" ? path / "frame-001.png" : path;
        if (std::string(c.name) == "frames" || std::string(c.name) == "batch")
            fs::create_directory(path);
        if (std::string(c.name) != "batch")
            std::ofstream(old) << "old";
        Result r =
            RunTool(std::string(c.option) + " " + path.string() + " " + c.rest, true, "trap '' XFSZ; ulimit -f 1; ");
        EXPECT_EQ(r.code, 1) << c.option;
        EXPECT_EQ(Count(r.err, "\n"), 1u) << c.option << ": " << r.err;
        EXPECT_NE(r.err.find(std::string("failed: ") + std::strerror(EFBIG)), std::string::npos)
            << c.option << ": " << r.err;
        if (std::string(c.name) == "batch")
            EXPECT_TRUE(fs::is_empty(path)) << c.option;
        else
            EXPECT_EQ(ReadFile(old.string()), "old") << c.option;
        EXPECT_EQ(Others(folder, {c.name}), std::vector<std::string>{}) << c.option;
    }
}

// Standard output on a full device loses the codes: the tool says so and fails.
TEST(RenderOutput, AStandardOutputThatCannotBeWrittenFails)
{
    fs::path folder = Folder("full");
    const std::string cases[] = {
        seeds + "--out " + (folder / "picture.png").string(),
        seeds + "--out " + (folder / "picture.png").string() + " --json -",
        "--seeds 4,1,1 --picture-count 12 --generations 3",
        "--count 2 --seed 5 --generations 3 --size 64x64 --out " + (folder / "batch").string(),
    };
    for (const std::string& args : cases) {
        Result r = RunTool(args, true, "", "/dev/full");
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_NE(r.err.find(std::string("standard output: ") + std::strerror(ENOSPC)), std::string::npos)
            << args << ": " << r.err;
    }
}

namespace {

// Starts the tool in the run folder with the signals' default actions (a shell's
// background job would ignore SIGINT), its output to /dev/null.
pid_t Start(const std::vector<std::string>& args)
{
    pid_t child = fork();
    if (child != 0)
        return child;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(VORNALY_RUN_DIR) != 0)
        _exit(127);
    std::vector<char*> argv{const_cast<char*>(VORNALY_RENDER)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(VORNALY_RENDER, argv.data());
    _exit(127);
}

// The name of a file in the folder with ".png." in it: a picture's temporary file.
std::string TemporaryFile(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".png.") != std::string::npos)
            return name;
    }
    return "";
}

} // namespace

// An interrupted render removes its temporary file and ends by the signal.
TEST(RenderOutput, ASignalRemovesTheTemporaryFileAndEndsTheRender)
{
    struct Case {
        int signal;
        bool batch;
    };
    for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGTERM, true}}) {
        const std::string what = std::string(strsignal(c.signal)) + (c.batch ? " in a batch" : "");
        fs::path folder = Folder("signal");
        std::vector<std::string> args = {"--seeds", "3,7,1",       "--generations", "8",
                                         "--size",  "16384x16384", "--out",         (folder / "big.png").string()};
        if (c.batch)
            args = {"--count", "1",      "--seed",      "7",     "--generations",
                    "8",       "--size", "16384x16384", "--out", folder.string()};
        pid_t child = Start(args);
        ASSERT_GT(child, 0);
        std::string temporary;
        int status = 0;
        bool ended = false;
        // Polled until the file is there (the render then takes many seconds) or the
        // tool has ended.
        for (int i = 0; i < 6000 && temporary.empty() && !ended; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            temporary = TemporaryFile(folder);
            ended = waitpid(child, &status, WNOHANG) == child;
        }
        if (!ended) {
            kill(child, temporary.empty() ? SIGKILL : c.signal);
            waitpid(child, &status, 0);
        }
        ASSERT_FALSE(temporary.empty()) << what << ": no temporary file appeared";
        EXPECT_FALSE(ended) << what << ": the tool ended before the signal";
        EXPECT_TRUE(WIFSIGNALED(status)) << what << ": status " << status;
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, c.signal) << what;
        EXPECT_TRUE(fs::is_empty(folder)) << what << ": " << temporary << " is left";
    }
}
