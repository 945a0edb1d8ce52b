#pragma once

#include <cstdio>
#include <optional>

// The whole program: start-up, the frame loop and shutdown. Always returns 0.
int RunProgram();

// The build's version, CMake's project(VERSION).
const char* ProgramVersion();

// The command line before any window: an empty one runs the program (nothing is
// returned). --help (-h) and --version answer on out, which needs no display, and give
// exit code 0; any other argument is refused with a message on err and exit code 2.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
