#pragma once

#include "platform/NullEngine.h"

// The engine that composing runs on: nothing behind it, as NullEngine, but on a
// desktop of 1920 x 1080 (a 960 x 960 window at scale 1.0, as on any desktop of
// 1080 lines or more) and at 50 frames per second. The Tab key can be held on its
// behalf, so that the generation step begins generations past its automatic limit.
class ComposeEngine : public NullEngine {
public:
    bool tabHeld = false;

    void System_GetDesktopSize(int* width, int* height) override
    {
        *width = 1920;
        *height = 1080;
    }
    float Timer_GetDelta() override { return 0.02f; }
    bool Input_GetKeyState(int key) override { return key == KEY_TAB && tabHeld; }
};
