/*
 * Answers command-line requests that end the program before any window opens; otherwise it
 * installs the SDL engine and runs the program.
 */
#include <cstdio>

#include "app/Startup.h"
#include "engine/sdl/SdlEngine.h"

int main(int argc, char** argv)
{
    if (std::optional<int> exitCode = AnswerCommandLine(argc, argv, stdout, stderr))
        return *exitCode;
    gfxSetFactory(CreateSdlEngine);
    return RunProgram();
}
