#pragma once

#include <cstdio>
#include <functional>
#include <string>

// One line of progress redrawn in place with '\r': a bar, the percentage and, once a
// hundredth is done, the time left as the pace so far predicts it, e.g.
//   [##########..........]  50%  12 s left
// The caller decides whether it shows at all (a terminal on standard error): without a
// file it writes nothing. Redraws come at most every minRedrawSeconds, so a caller may
// report as often as it likes.
class ProgressBar {
public:
    // Seconds on a monotonic clock; tests give their own.
    using Clock = std::function<double()>;

    static constexpr int barWidth = 20;
    static constexpr double minRedrawSeconds = 0.1;
    // The time left shows once this share is done.
    static constexpr double predictFrom = 0.01;

    // Null `out`: disabled. The time left is measured from construction.
    explicit ProgressBar(FILE* file, Clock now = SteadySeconds);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    // Clears the line.
    ~ProgressBar() { Clear(); }

    // Done so far, 0..1 (clamped). The first report, and the first that reaches 1,
    // draw at once; others only when minRedrawSeconds have passed since the last draw.
    void Update(double fraction);
    // Erases the line, so that other output can follow on a clean line; the next
    // Update draws it again.
    void Clear();

    // The line for a fraction after `elapsed` seconds, without '\r'.
    static std::string Line(double fraction, double elapsed);
    static double SteadySeconds();

private:
    FILE* out;
    Clock clock;
    double start;
    double lastDraw = 0;
    bool drawn = false;
    bool full = false;
    size_t shownLength = 0;
};
