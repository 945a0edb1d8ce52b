#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "engine/Engine.h"

// What the engine reports of the user at the start of one frame. The program's logic
// reads this snapshot and never asks the engine itself, so the same frame runs alike on
// the window's engine, the recording engine of the tests and the tools' null engine.
struct FrameInput {
    // Seconds since the previous frame.
    float delta = 0;
    // Mouse position in window pixels.
    float mouseX = 0;
    float mouseY = 0;
    // Wheel steps since the previous frame; positive turns away from the user.
    int wheel = 0;
    bool mouseOver = false;
    // Keys and mouse buttons held, by key code (KEY_*).
    std::bitset<256> held;
    // Paths of the files dropped onto the window since the previous frame.
    std::vector<std::string> dropped;

    // False for any code outside 0..255.
    bool Held(int key) const { return key >= 0 && key < 256 && held[static_cast<size_t>(key)]; }

    // Asks the engine once for each of the above.
    static FrameInput Read(Engine& engine);
};
