#pragma once

#include <chrono>
#include <functional>

// Paces a frame loop at a fixed rate and measures the time between frames. Each
// frame is due one period after the previous one was due: a frame that starts a little
// late is followed by one a little sooner, so the frames keep their schedule; one that
// starts a whole period or more late sets a new schedule from its start instead of
// being made up for by a burst of short frames. A rate of 0 or less paces nothing:
// each frame is due at once.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // The time now, and a wait of a given length: the steady clock and a sleep unless
    // given others.
    using Now = std::function<Clock::time_point()>;
    using Sleep = std::function<void(Clock::duration)>;

    explicit FramePacer(int framesPerSecond, Now now = {}, Sleep sleep = {});

    // Waits until the next frame is due and gives the seconds since the previous
    // frame began; 0 for the first frame.
    float NextFrame();

private:
    Now now;
    Sleep sleep;
    Clock::duration period;
    Clock::time_point next;
    Clock::time_point previous;
    bool first = true;
};
