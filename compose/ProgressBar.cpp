#include "compose/ProgressBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

ProgressBar::ProgressBar(FILE* file, Clock now) : out(file), clock(std::move(now)), start(clock()) {}

double ProgressBar::SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ProgressBar::Line(double fraction, double elapsed)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * barWidth);
    std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(barWidth - filled), '.') + "]";
    char text[64];
    std::snprintf(text, sizeof text, " %3d%%", static_cast<int>(fraction * 100));
    line += text;
    // Less than a hundredth done, no time passed, or everything done: no pace to predict
    // from (the first hundredth is mostly the growth, whose pace says little of the
    // drawing's), or nothing to predict.
    if (fraction >= predictFrom && elapsed > 0 && fraction < 1) {
        // Rounded up, less a hair that keeps a whole number of seconds whole.
        const long left = std::lround(std::ceil(elapsed * (1 - fraction) / fraction - 1e-9));
        if (left < 60)
            std::snprintf(text, sizeof text, "  %ld s left", left);
        else
            std::snprintf(text, sizeof text, "  %ld min %02ld s left", left / 60, left % 60);
        line += text;
    }
    return line;
}

void ProgressBar::Update(double fraction)
{
    if (!out)
        return;
    const double now = clock();
    const bool reachesFull = fraction >= 1 && !full;
    if (drawn && !reachesFull && now - lastDraw < minRedrawSeconds)
        return;
    std::string line = Line(fraction, now - start);
    // A shorter line covers what the last one left behind.
    const size_t length = line.size();
    if (length < shownLength)
        line.append(shownLength - length, ' ');
    std::fprintf(out, "\r%s", line.c_str());
    std::fflush(out);
    shownLength = length;
    lastDraw = now;
    drawn = true;
    full = fraction >= 1;
}

void ProgressBar::Clear()
{
    if (!out || !drawn)
        return;
    std::fprintf(out, "\r%s\r", std::string(shownLength, ' ').c_str());
    std::fflush(out);
    drawn = false;
    full = false;
    shownLength = 0;
}
