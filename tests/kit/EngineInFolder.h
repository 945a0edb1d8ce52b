#pragma once

#include <gtest/gtest.h>

#include "engine/sdl/SdlEngine.h"
#include "tests/kit/RealEngine.h"
#include "tests/kit/TempFolder.h"

// The real engine, with a fresh temporary working folder for each test.
class EngineInFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = RealEngine::engine;
        ASSERT_NE(engine, nullptr);
        ASSERT_FALSE(folder.path.empty());
    }

    TempFolder folder;
    SdlEngine* engine = nullptr;
};
