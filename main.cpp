#include "app/Startup.h"
#include "platform/SdlEngine.h"

int main()
{
    gfxSetFactory(CreateSdlEngine);
    return RunProgram();
}
