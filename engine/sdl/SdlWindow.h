#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// The program's window and its OpenGL 3.3 core context on SDL2's video system, and
// the window system's services: message boxes and the desktop's size. The title,
// size and mode are taken when the window opens; the title and the icon also change
// an open window. Closing leaves SDL's video system open for the next window.
//
// The window's class (X11's WM_CLASS, Wayland's app id) is the desktop entry's id,
// kClassName, so that docks and task bars match the window to its menu entry and
// icon; SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS set by the user win.
class SdlWindow {
public:
    static constexpr const char* kClassName = "art.vornaly.Vornaly";

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void SetTitle(const char* title);
    void SetWidth(int width);
    void SetHeight(int height);
    // Windowed at the set size, or full screen at the desktop's size.
    void SetWindowed(bool windowed);
    // The window's icon: width x height pixels of 8-bit RGBA, straight alpha, rows
    // from the top. Ignored unless the pixels fill the size exactly.
    void SetIcon(const std::vector<uint8_t>& rgba, int width, int height);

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
    // Hands the icon, if any, to the open window.
    void ShowIcon();

    std::string title = "Vornaly";
    std::vector<uint8_t> iconPixels;
    int iconWidth = 0, iconHeight = 0;
    int width = 800, height = 600;
    bool windowed = true;

    bool videoOpen = false;
    SDL_Window* window = nullptr;
    void* glContext = nullptr;
};
