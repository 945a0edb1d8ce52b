#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

// The program's window and its OpenGL 3.3 core context on SDL2's video system, and
// the window system's services: message boxes and the desktop's size. The title,
// size and mode are taken when the window opens; the title also renames an open
// window. Closing leaves SDL's video system open for the next window.
class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void SetTitle(const char* title);
    void SetWidth(int width);
    void SetHeight(int height);
    // Windowed at the set size, or full screen at the desktop's size.
    void SetWindowed(bool windowed);

    // Starts SDL's video and event systems once; false while they cannot start. Without
    // a display named (DISPLAY, WAYLAND_DISPLAY) and no driver chosen (SDL_VIDEODRIVER)
    // they are not started at all: SDL would fall back to its offscreen driver, and the
    // program would run where nobody can see or stop it.
    bool OpenVideo();
    bool VideoOpen() const { return videoOpen; }

    // Opens the video system and the window; false with a reason on failure.
    bool Open(std::string* error);
    // Makes the open window's GL context, current and not synchronised with the
    // display; false with a reason on failure.
    bool CreateContext(std::string* error);
    bool HasContext() const { return glContext != nullptr; }
    void MakeCurrent();
    // Deletes the context and the window.
    void Close();
    // Shows what was drawn on the window.
    void Swap();

    // Null while no window is open.
    SDL_Window* Handle() const { return window; }
    // The window's id in SDL's events; 0 while no window is open.
    uint32_t Id() const;

    // A modal message box; returns ANSWER_*. Where none can be shown: ANSWER_NO,
    // with the reason in *error.
    int MessageBox(const char* text, const char* caption, int style, std::string* error);
    // The desktop's size, or 1920 x 1080 when the video driver has no display to measure.
    void DesktopSize(int* width, int* height);

private:
    std::string title = "Vornaly";
    int width = 800, height = 600;
    bool windowed = true;

    bool videoOpen = false;
    SDL_Window* window = nullptr;
    void* glContext = nullptr;
};
