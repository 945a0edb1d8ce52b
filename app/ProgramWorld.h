#pragma once

// Puts every global of the program back to its state at program load: the application
// state, the loaded pictures' fingerprint, the fractal engine's and the renderer's
// (overlays and notice included). What the globals own is given back
// first, while the engine still lives: the target sprite, the fonts and the registry are
// deleted, the render target is freed, and the engine reference is released.
void ResetProgram();

// The program's world as start-up makes it, for tests, tools and benchmarks: every global
// reset, the engine that gfxCreate hands out (the installed one, in tests), a logical
// screen of the given size at window scale 1, and an empty registry that removes objects
// as the program's does. Destroying the world resets every global again.
class ProgramWorld {
public:
    explicit ProgramWorld(int width = 960, int height = 960);
    ~ProgramWorld();
    ProgramWorld(const ProgramWorld&) = delete;
    ProgramWorld& operator=(const ProgramWorld&) = delete;

    // The render target of the logical screen and the sprite that shows it, as start-up
    // creates them. False when the engine cannot create the target.
    [[nodiscard]] bool CreateTarget();
};
