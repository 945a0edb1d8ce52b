#include "app/Startup.h"
#include "engine/sdl/SdlEngine.h"

int main()
{
    gfxSetFactory(CreateSdlEngine);
    return RunProgram();
}
