#pragma once

#include "engine/NullEngine.h"

// The engine that composing runs on: nothing behind it, as NullEngine, but on a
// desktop of 1920 x 1080 (a 960 x 960 window at scale 1.0, as on any desktop of
// 1080 lines or more), which a new composition's zoom depends on.
class ComposeEngine : public NullEngine {
public:
    void System_GetDesktopSize(int* width, int* height) override
    {
        *width = 1920;
        *height = 1080;
    }
};
