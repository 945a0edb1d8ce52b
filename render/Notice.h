#pragma once

#include <string>

// A one-line message shown at the bottom of the window in the small font for a few
// seconds, for the few events that happen after start-up and need a word to the
// user (a picture dropped onto the window). A new notice replaces the one showing.

// Frames a notice stays on screen: four seconds at 50 frames per second.
constexpr int noticeFrames = 200;

// Shows text from the next frame on. Characters that are not printable are shown
// as '?'; the rest stand as given (the overlays draw it as plain text, never as a format).
void ShowNotice(const std::string& text);

// The notice to draw in this frame, or null when none shows; counts the frame.
const char* NoticeForThisFrame();

// Clears the notice.
void ClearNotice();
