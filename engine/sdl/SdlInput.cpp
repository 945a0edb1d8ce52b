/*
 * Turns SDL's event queue into per-frame input state named by Windows virtual-key codes, and turns
 * such codes back into SDL events for synthetic input. Pump runs once per frame: it clears the
 * frame's presses, wheel and lost-screen flag, drains the queue, then publishes the presses as
 * latched keys, the wheel total and the dropped files. KeyHeld joins held and latched keys, so a
 * key pressed and released between two Pumps reads as held for one frame. The Push functions queue
 * events that Pump later reads like real ones.
 */
#include "engine/sdl/SdlInput.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace {

// One row of the two-way table; several SDL keys may share one code.
struct KeyName {
    SDL_Keycode sdl;
    int virtualKey;
};

// SDL keys that have a Windows virtual-key code besides letters and digits.
constexpr KeyName kKeys[] = {
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},       {SDLK_RETURN, 13}, {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},    {SDLK_LALT, 18},     {SDLK_RALT, 18},   {SDLK_PAUSE, 19},  {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},   {SDLK_PAGEDOWN, 34}, {SDLK_END, 35},    {SDLK_HOME, 36},   {SDLK_LEFT, 37},   {SDLK_UP, 38},
    {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},     {SDLK_INSERT, 45}, {SDLK_DELETE, 46}, {SDLK_F1, 112},    {SDLK_F2, 113},
    {SDLK_F3, 114},      {SDLK_F4, 115},      {SDLK_F5, 116},    {SDLK_F6, 117},    {SDLK_F7, 118},    {SDLK_F8, 119},
    {SDLK_F9, 120},      {SDLK_F10, 121},     {SDLK_F11, 122},   {SDLK_F12, 123},
};

// Windows virtual-key code of an SDL key, 0 for keys without one.
int VirtualKeyOf(SDL_Keycode key)
{
    // SDL letter keycodes are the contiguous lowercase characters, so SDLK_c gives 'A' + 2, which
    // is 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    for (const KeyName& k : kKeys)
        if (k.sdl == key)
            return k.virtualKey;
    return 0;
}

SDL_Keycode SdlKeyOf(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return SDLK_0 + (virtualKey - '0');
    // Left and right modifiers share a code and the first match wins, so 16 maps back to
    // SDLK_LSHIFT.
    for (const KeyName& k : kKeys)
        if (k.virtualKey == virtualKey)
            return k.sdl;
    return SDLK_UNKNOWN;
}

// Buttons share the key arrays with keys; 4 is this file's code for the middle button, and other
// buttons give 0 and are ignored.
int VirtualKeyOfButton(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return KEY_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return KEY_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

Uint8 ButtonOfVirtualKey(int key)
{
    switch (key) {
    case KEY_LBUTTON:
        return SDL_BUTTON_LEFT;
    case KEY_RBUTTON:
        return SDL_BUTTON_RIGHT;
    case 4:
        return SDL_BUTTON_MIDDLE;
    default:
        return 0;
    }
}

} // namespace

void SdlInput::Reset(SDL_Window* window)
{
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    mouseX = static_cast<float>(mx);
    mouseY = static_cast<float>(my);
    mouseOver = window && SDL_GetMouseFocus() == window;
    // modifierSides is cleared along with keysHeld so the two stay in step.
    keysHeld.fill(false);
    keysPressed.fill(false);
    keysLatched.fill(false);
    modifierSides.fill(false);
}

bool SdlInput::Pump(bool readQueue)
{
    bool open = true;
    // These hold only this frame's events; keysHeld persists across calls because it changes only
    // as presses and releases arrive.
    keysPressed.fill(false);
    wheelPending = 0;
    screenLost = false;
    SDL_Event event;
    // With readQueue false the body never runs, yet the clears above and the publishing below
    // still do, so the frame gets no presses, wheel or drops.
    while (readQueue && SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                open = false;
            else if (event.window.event == SDL_WINDOWEVENT_ENTER)
                mouseOver = true;
            else if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                mouseOver = false;
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                screenLost = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int key = VirtualKeyOf(event.key.keysym.sym);
            if (key == 0)
                break;
            bool down = event.type == SDL_KEYDOWN;
            // Ctrl, Shift and Alt are held while either of their two keys is.
            if (key == 16 || key == 17 || key == 18) {
                SDL_Keycode left = key == 16 ? SDLK_LSHIFT : key == 17 ? SDLK_LCTRL : SDLK_LALT;
                // Each modifier has two slots: code minus 16, times 2, plus 1 for the right key.
                // Right Ctrl gives (17-16)*2+1 = 3; its pair is slots 2 and 3, found by clearing
                // and setting the low bit, and the code is held while either slot is.
                size_t side = static_cast<size_t>(key - 16) * 2 + (event.key.keysym.sym == left ? 0 : 1);
                modifierSides[side] = down;
                keysHeld[static_cast<size_t>(key)] = modifierSides[side & ~size_t{1}] || modifierSides[side | 1];
            } else {
                keysHeld[static_cast<size_t>(key)] = down;
            }
            if (down)
                keysPressed[static_cast<size_t>(key)] = true;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int key = VirtualKeyOfButton(event.button.button);
            if (key) {
                bool down = event.type == SDL_MOUSEBUTTONDOWN;
                keysHeld[static_cast<size_t>(key)] = down;
                if (down)
                    keysPressed[static_cast<size_t>(key)] = true;
            }
            // The pointer position updates even for buttons without a code.
            mouseX = static_cast<float>(event.button.x);
            mouseY = static_cast<float>(event.button.y);
            break;
        }
        case SDL_MOUSEMOTION:
            mouseX = static_cast<float>(event.motion.x);
            mouseY = static_cast<float>(event.motion.y);
            break;
        case SDL_MOUSEWHEEL:
            // Flipped wheels report the opposite sign, so the sum stays in the normal direction: a
            // flipped y of 2 adds -2.
            wheelPending += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            break;
        case SDL_DROPFILE:
            // The path is copied into a string before SDL_free, which is also called when it is
            // null.
            if (event.drop.file)
                droppedPending.emplace_back(event.drop.file);
            SDL_free(event.drop.file);
            break;
        default:
            break;
        }
    }
    // Presses are published only here, so KeyHeld sees this frame's taps until the next Pump
    // clears them.
    keysLatched = keysPressed;
    wheel = wheelPending;
    dropped = std::move(droppedPending);
    // Cleared after the move so the next frame starts from an empty list whatever the move left
    // behind.
    droppedPending.clear();
    return open;
}

void SdlInput::WaitForEvent(float seconds)
{
    const int most = 1000;
    // Seconds round up to whole milliseconds, capped at 1000: 0.0255 gives 26 ms, 5 gives 1000,
    // and 0 or below waits up to 1000 for an event.
    const int ms =
        seconds > 0 ? static_cast<int>(std::min(std::ceil(seconds * 1000.0f), static_cast<float>(most))) : most;
    // A null event leaves the event in the queue for the next Pump.
    SDL_WaitEventTimeout(nullptr, ms);
}

void SdlInput::PushKeyEvent(int key, bool down, uint32_t windowId) const
{
    SDL_Event event{};
    // Codes that are mouse buttons become button events at the last known pointer position; other
    // codes become key events, and codes with no SDL key are dropped.
    if (Uint8 button = ButtonOfVirtualKey(key)) {
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<Sint32>(mouseX);
        event.button.y = static_cast<Sint32>(mouseY);
        event.button.windowID = windowId;
    } else {
        SDL_Keycode sym = SdlKeyOf(key);
        if (sym == SDLK_UNKNOWN)
            return;
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        event.key.windowID = windowId;
    }
    SDL_PushEvent(&event);
}

void SdlInput::PushWheelEvent(int steps, uint32_t windowId)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.windowID = windowId;
    SDL_PushEvent(&event);
}

void SdlInput::PushDropEvent(const char* path, uint32_t windowId)
{
    if (!path)
        return;
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    // SDL frees the path of every drop event it delivers.
    event.drop.file = SDL_strdup(path);
    event.drop.windowID = windowId;
    // SDL_PushEvent returns 1 only when the event was queued; otherwise no delivery will free the
    // copy, so it is freed here.
    if (SDL_PushEvent(&event) != 1)
        SDL_free(event.drop.file);
}

void SdlInput::PushQuitEvent()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void SdlInput::MousePosition(float* x, float* y) const
{
    *x = mouseX;
    *y = mouseY;
}

bool SdlInput::KeyHeld(int key) const
{
    // Codes outside 0 to 255 read as not held instead of indexing past the arrays.
    if (key < 0 || key >= static_cast<int>(keysHeld.size()))
        return false;
    return keysHeld[static_cast<size_t>(key)] || keysLatched[static_cast<size_t>(key)];
}
