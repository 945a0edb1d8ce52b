#pragma once

#include <gtest/gtest.h>

class SdlEngine;

// One real engine with its window for the whole test program: creating windows
// and GL contexts over and over is slow. Always offscreen (EGL), so the tests run
// the same with or without X.
class RealEngine : public ::testing::Environment {
public:
    static SdlEngine* engine;

    void SetUp() override;
    void TearDown() override;
};
