#pragma once

#include <array>

// The seconds some work takes as c (x1 + ratio x2): two amounts of which the second
// costs `ratio` times what the first does per unit (the pixels parts fill beside the
// parts, the parents beside the children they grow), with c fitted to the work measured
// in this run. The work is recorded in pieces, each of one item (a generation's drawing,
// say, keyed by its buffer): the pieces of one item add up to one record, and the last
// few records are kept. The cost is the median of the records' own costs (seconds over
// units): on a machine shared with other work one generation can take ten times as long
// as its neighbours, which would carry a mean with it.
//
// Both costs fitted apart would follow the mix of the work better, but on a machine
// shared with other work the records of a few generations are too noisy to tell them
// apart: the fitted pair swung by a factor of ten between generations.
class WorkModel {
public:
    // Records kept, the one under way included.
    static constexpr int kept = 6;

    // Before anything is measured a unit of x1 takes costBeforeMeasuring seconds.
    WorkModel(double costBeforeMeasuring, double ratioOfX2) : defaultCost(costBeforeMeasuring), ratio(ratioOfX2) {}

    // Adds work of `item` to its record; work of another item than the last begins a
    // new record. Nothing done, or no time, records nothing.
    void Record(const void* item, double x1, double x2, double seconds);
    // The seconds of x1 and x2 at the cost fitted (or the default).
    double Seconds(double x1, double x2) const { return Cost() * (x1 + ratio * x2); }
    // Seconds per unit of x1.
    double Cost() const;
    bool Measured() const { return count > 0; }
    void Reset();

private:
    struct Work {
        const void* item = nullptr;
        double x1 = 0;
        double x2 = 0;
        double seconds = 0;
    };

    double defaultCost;
    double ratio;
    // A ring of records, the newest at (first + count - 1) % kept.
    std::array<Work, kept> records{};
    int first = 0;
    int count = 0;
};
