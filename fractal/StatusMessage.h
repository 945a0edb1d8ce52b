#pragma once

#include <string>

// A one-line message shown over the picture for a few seconds: a code that was
// refused, a note on the pictures a code was made with, a save under way or done.
// Whoever has something to tell sets it; the overlays draw it; UpdateFrame counts it
// down. It counts down rather than holding an end time because a new composition
// starts the time base again.
struct StatusMessage {
    std::string text;
    // Frame units left to show the text; shown while above 0.
    double framesLeft = 0;

    bool Showing() const { return framesLeft > 0 && !text.empty(); }
};

extern StatusMessage statusMessage;

// How long a message shows.
constexpr double statusSeconds = 3.0;

// Replaces the message shown by this one, for statusSeconds.
void ShowStatus(std::string text);
