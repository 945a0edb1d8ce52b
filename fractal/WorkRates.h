#pragma once

#include <cstdint>

// How fast this run grows and draws parts, measured as it goes: the parts made (or
// drawn) and the seconds they took, summed over the last few seconds of work so that
// the rates follow what the program does now. Until something is measured, each rate
// is a default slower than any machine the program runs on draws or grows, so that a
// prediction errs on the long side.
class WorkRates {
public:
    // Parts per second: the growth rule computed literally runs at about 17 M/s on
    // the machines measured, the window's software renderer draws about 10 M/s.
    static constexpr double defaultGrowthRate = 10e6;
    static constexpr double defaultDrawingRate = 1e6;
    // The seconds of work the rates are taken over; older work counts less.
    static constexpr double memorySeconds = 4.0;

    void RecordGrowth(int64_t parts, double seconds) { Record(growth, parts, seconds); }
    void RecordDrawing(int64_t parts, double seconds) { Record(drawing, parts, seconds); }
    double GrowthRate() const { return Rate(growth, defaultGrowthRate); }
    double DrawingRate() const { return Rate(drawing, defaultDrawingRate); }
    bool GrowthMeasured() const { return growth.seconds > 0; }
    bool DrawingMeasured() const { return drawing.seconds > 0; }
    void Reset() { growth = drawing = Sums{}; }

private:
    struct Sums {
        double parts = 0;
        double seconds = 0;
    };
    static void Record(Sums& sums, int64_t parts, double seconds);
    static double Rate(const Sums& sums, double fallback);

    Sums growth, drawing;
};

// The rates of this process: the frame handler records the growth, the renderer the
// drawing, vornaly-render both.
extern WorkRates workRates;
