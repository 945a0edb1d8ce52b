/*
 * Owns the SDL window and its OpenGL 3.3 core context, and starts SDL's video and event systems
 * the first time they are needed. Title, size, windowed mode and icon are stored first and applied
 * when Open creates the window; CreateContext must follow Open, and Close releases the context
 * before the window. OpenVideo can run without any window, as DesktopSize uses it.
 */
#include "engine/sdl/SdlWindow.h"

#include <SDL.h>

#include "engine/Engine.h"

namespace {

// Desktop size reported when the video driver has no display to measure.
constexpr int kFallbackDesktopWidth = 1920;
constexpr int kFallbackDesktopHeight = 1080;

constexpr const char* kNoDisplay =
    "No display: set DISPLAY to an X display or WAYLAND_DISPLAY to a Wayland one, or choose a video driver "
    "with SDL_VIDEODRIVER.";

bool IsSet(const char* variable)
{
    const char* value = SDL_getenv(variable);
    return value && *value;
}

bool HasDisplay()
{
    // A display, or an explicitly chosen video driver, is required before SDL's video system is
    // started.
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("SDL_VIDEODRIVER");
}

} // namespace

SdlWindow::~SdlWindow()
{
    Close();
}

void SdlWindow::SetTitle(const char* newTitle)
{
    // Kept so Open uses it for a window created later.
    title = newTitle ? newTitle : "";
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
}

void SdlWindow::SetIcon(const std::vector<uint8_t>& rgba, int newWidth, int newHeight)
{
    // The byte count must match: a 32 by 32 icon needs 4096 bytes. A mismatched icon is ignored
    // and any earlier one is kept.
    if (newWidth <= 0 || newHeight <= 0 ||
        rgba.size() != static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * 4)
        return;
    iconPixels = rgba;
    iconWidth = newWidth;
    iconHeight = newHeight;
    ShowIcon();
}

void SdlWindow::ShowIcon()
{
    if (!window || iconPixels.empty())
        return;
    // The surface borrows iconPixels without copying, and it is freed right after
    // SDL_SetWindowIcon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(iconPixels.data(), iconWidth, iconHeight, 32,
                                                              iconWidth * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void SdlWindow::SetWidth(int newWidth)
{
    // Takes effect only at the next Open.
    width = newWidth;
}

void SdlWindow::SetHeight(int newHeight)
{
    height = newHeight;
}

void SdlWindow::SetWindowed(bool newWindowed)
{
    windowed = newWindowed;
}

bool SdlWindow::OpenVideo()
{
    // Without a display no SDL subsystem is started at all.
    if (!videoOpen && !HasDisplay())
        return false;
    if (!videoOpen) {
        // SDL reads the class when its video system starts, and keeps it for every window.
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", kClassName, 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kClassName, 0);
        videoOpen = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    return videoOpen;
}

bool SdlWindow::Open(std::string* error)
{
    // Checked here as well as in OpenVideo so the error can name the variables to set.
    if (!HasDisplay()) {
        *error = kNoDisplay;
        return false;
    }
    if (!OpenVideo()) {
        *error = std::string("Can't start the video system: ") + SDL_GetError();
        return false;
    }

    // These must be set before SDL_CreateWindow, which uses them for the window's GL setup.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    int w = width, h = height;
    // Fullscreen takes the desktop's size and ignores the stored width and height.
    if (!windowed) {
        DesktopSize(&w, &h);
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // A windowed window needs SetWidth and SetHeight above 0 first.
    if (w <= 0 || h <= 0) {
        *error = "The window size is not valid.";
        return false;
    }
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        *error = std::string("Can't create the window: ") + SDL_GetError();
        return false;
    }
    ShowIcon();
    return true;
}

bool SdlWindow::CreateContext(std::string* error)
{
    // Without a window from Open, this fails with the same error path as a failed SDL call.
    glContext = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!glContext) {
        *error = std::string("Can't create an OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, glContext);
    // Frames are paced by our own timer; waiting for the display as well would
    // make a 50 fps loop stumble on a 60 Hz screen.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void SdlWindow::MakeCurrent()
{
    if (glContext)
        SDL_GL_MakeCurrent(window, glContext);
}

void SdlWindow::Close()
{
    if (glContext)
        SDL_GL_DeleteContext(glContext);
    // Both handles are nulled, so a second Close does nothing.
    glContext = nullptr;
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
}

void SdlWindow::Swap()
{
    if (window)
        SDL_GL_SwapWindow(window);
}

uint32_t SdlWindow::Id() const
{
    return window ? SDL_GetWindowID(window) : 0;
}

int SdlWindow::MessageBox(const char* text, const char* caption, int style, std::string* error)
{
    // The low four bits of style choose the buttons, the next four the icon.
    bool yesNo = (style & 0xF) == MB_BUTTONS_YESNO;
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ANSWER_YES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ANSWER_NO, "No"},
    };
    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ANSWER_OK, "OK"},
    };
    SDL_MessageBoxData box{};
    box.flags = ((style & 0xF0) == MB_ICON_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION) |
                SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = window;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = yesNo ? 2 : 1;
    box.buttons = yesNo ? yesNoButtons : okButton;
    int answer = -1;
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        *error = std::string("Can't show a message box: ") + SDL_GetError();
        // A box that can't be shown answers ANSWER_NO and leaves the reason in error for the
        // caller.
        return ANSWER_NO;
    }
    // Closing the box without a button counts as its escape button.
    if (answer < 0)
        return yesNo ? ANSWER_NO : ANSWER_OK;
    return answer;
}

void SdlWindow::DesktopSize(int* w, int* h)
{
    SDL_DisplayMode mode{};
    // Only the first display is measured.
    if (OpenVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *w = mode.w;
        *h = mode.h;
    } else {
        *w = kFallbackDesktopWidth;
        *h = kFallbackDesktopHeight;
    }
}
