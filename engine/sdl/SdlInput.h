#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// The keyboard, the mouse buttons, the pointer and the wheel as one frame sees them,
// read from SDL's event queue once per frame. Keys and buttons are named by their
// Windows virtual-key codes (KEY_*); keys without one are ignored. A key pressed and
// released between two frames still counts as held in the next one, so a short tap
// is never lost. The wheel reports the motion since the previous frame.
class SdlInput {
public:
    // Forgets every key and takes the pointer's position, and whether it is over the window.
    void Reset(SDL_Window* window);

    // Drains SDL's event queue into the state reported until the next call; with
    // readQueue false the queue is left alone and the frame sees no new input.
    // False when the user asked to close the window.
    bool Pump(bool readQueue);

    // Queue a key or button event, wheel motion or the request to close, as the
    // window system would; the next Pump sees them.
    void PushKeyEvent(int key, bool down, uint32_t windowId) const;
    static void PushWheelEvent(int steps, uint32_t windowId);
    // Queues a file dropped onto the window.
    static void PushDropEvent(const char* path, uint32_t windowId);
    static void PushQuitEvent();
    // Sleeps until an event is queued, or for `seconds` when above 0; at most a second.
    static void WaitForEvent(float seconds);
    // The window was shown, exposed or resized before the last Pump: what it showed
    // is lost.
    bool ScreenLost() const { return screenLost; }

    void MousePosition(float* x, float* y) const;
    int Wheel() const { return wheel; }
    bool MouseOver() const { return mouseOver; }
    bool KeyHeld(int key) const;
    // Paths of the files dropped onto the window before the last Pump, in order.
    const std::vector<std::string>& Dropped() const { return dropped; }

private:
    // Key codes index the arrays.
    std::array<bool, 256> keysHeld{};
    std::array<bool, 256> keysPressed{};
    std::array<bool, 256> keysLatched{};
    // Left and right Shift, Ctrl and Alt, each pair behind one key code.
    std::array<bool, 6> modifierSides{};
    float mouseX = 0, mouseY = 0;
    bool mouseOver = false;
    int wheelPending = 0;
    int wheel = 0;
    std::vector<std::string> droppedPending;
    std::vector<std::string> dropped;
    bool screenLost = false;
};
