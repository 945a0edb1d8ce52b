/*
 * Paces frames against a running due time, next, advanced by one period each frame, and measures
 * each frame from the previous frame's start.
 */
#include "engine/sdl/FramePacer.h"

#include <thread>
#include <utility>

FramePacer::FramePacer(int framesPerSecond, Now nowGiven, Sleep sleepGiven)
    : now(nowGiven ? std::move(nowGiven) : Now([] { return Clock::now(); })),
      sleep(sleepGiven ? std::move(sleepGiven) : Sleep([](Clock::duration d) { std::this_thread::sleep_for(d); })),
      period(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(framesPerSecond > 0 ? 1.0 / framesPerSecond : 0.0))),
      next(now()), previous(next)
{
}

float FramePacer::NextFrame()
{
    auto frameStart = now();
    if (period.count() > 0) {
        while (frameStart < next) {
            sleep(next - frameStart);
            frameStart = now();
        }
        // At 60 fps (a period of about 16.7 ms), a frame 5 ms late keeps next, so the following
        // frame is due 11.7 ms later. A frame more than a period late restarts the schedule from
        // its own start.
        if (frameStart - next > period)
            next = frameStart;
        next += period;
    }
    float delta = first ? 0.0f : std::chrono::duration<float>(frameStart - previous).count();
    previous = frameStart;
    first = false;
    return delta;
}
