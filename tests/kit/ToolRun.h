#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Runs the built vornaly-render for the tests, with its output kept.

struct Result {
    int code;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file name of its own for each test and process, so that tests run in parallel, by
// one ctest or several, share no files.
inline std::string TestFile(const std::string& suffix)
{
    return ::testing::TempDir() + "compose_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
}

// Drawing needs the run folder's pictures: inRunDir runs the tool there. `shellPrefix`
// comes before the tool in the shell's command, e.g. to set a limit. Standard output
// goes to `standardOutput` when one is given (Result::out is then empty).
inline Result RunTool(const std::string& args, bool inRunDir = false, const std::string& shellPrefix = "",
                      const std::string& standardOutput = "")
{
    std::string out = TestFile(".out");
    std::string err = TestFile(".err");
    std::remove(out.c_str());
    std::string command = std::string(inRunDir ? "cd " VORNALY_RUN_DIR " && " : "") + shellPrefix + VORNALY_RENDER +
                          " " + args + " >" + (standardOutput.empty() ? out : standardOutput) + " 2>" + err;
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

inline size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
