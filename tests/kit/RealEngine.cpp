/*
 * Opens one shared engine for the whole test program and closes it at the end. gtest calls SetUp
 * before the first test and TearDown after the last on the environment registered below. Tests
 * reach the engine through the static pointer.
 */
#include "tests/kit/RealEngine.h"

#include "engine/sdl/SdlEngine.h"
#include "tests/kit/OffscreenGl.h"

SdlEngine* RealEngine::engine = nullptr;

void RealEngine::SetUp()
{
    PrepareOffscreenGl();
    gfxSetFactory(CreateSdlEngine);
    Engine* created = gfxCreate(GFX_VERSION);
    engine = dynamic_cast<SdlEngine*>(created);
    // ASSERT_NE leaves SetUp early on failure, so engine stays null and is never initiated.
    ASSERT_NE(engine, nullptr);
    engine->System_SetState(STATE_TITLE, "Vornaly test");
    engine->System_SetState(STATE_WINDOWED, true);
    engine->System_SetState(STATE_SCREENWIDTH, 64);
    engine->System_SetState(STATE_SCREENHEIGHT, 48);
    engine->System_SetState(STATE_FPS, 50);
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
}

void RealEngine::TearDown()
{
    // A failed cast left engine null, so there is nothing to shut down.
    if (!engine)
        return;
    engine->System_Shutdown();
    engine->Release();
    engine = nullptr;
}

namespace {
// gtest takes ownership of the environment; the pointer is kept only so the call runs at static
// initialisation.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new RealEngine);
} // namespace
