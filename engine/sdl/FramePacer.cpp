#include "engine/sdl/FramePacer.h"

#include <thread>

FramePacer::FramePacer(int framesPerSecond)
    : period(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(framesPerSecond > 0 ? 1.0 / framesPerSecond : 0.0))),
      next(Clock::now()), previous(next)
{
}

float FramePacer::NextFrame()
{
    auto frameStart = Clock::now();
    if (period.count() > 0) {
        while (frameStart < next) {
            std::this_thread::sleep_for(next - frameStart);
            frameStart = Clock::now();
        }
        if (frameStart - next > period)
            next = frameStart;
        next += period;
    }
    float delta = first ? 0.0f : std::chrono::duration<float>(frameStart - previous).count();
    previous = frameStart;
    first = false;
    return delta;
}
