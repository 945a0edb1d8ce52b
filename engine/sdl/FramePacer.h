#pragma once

#include <chrono>

// Paces a frame loop at a fixed rate and measures the time between frames. Each
// frame is due one period after the previous one was; a frame that ran long is not
// made up for by a burst of short ones, the next is simply due a period later. A
// rate of 0 or less paces nothing: each frame is due at once.
class FramePacer {
public:
    explicit FramePacer(int framesPerSecond);

    // Sleeps until the next frame is due and gives the seconds since the previous
    // frame began; 0 for the first frame.
    float NextFrame();

private:
    using Clock = std::chrono::steady_clock;

    Clock::duration period;
    Clock::time_point next;
    Clock::time_point previous;
    bool first = true;
};
