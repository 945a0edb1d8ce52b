#pragma once

#include <array>
#include <cstddef>

// The seconds some work takes as c(parts) (x1 + ratio x2): two amounts of which the
// second costs `ratio` times what the first does per unit (the pixels parts fill beside
// the parts, the parents beside the children they grow), with the cost per unit c fitted
// to the work measured in this run. The work is recorded in pieces, each of one item (a
// generation's drawing, say, keyed by its buffer, with the item's parts): the pieces of
// one item add up to one record, and the last few records are kept.
//
// Small work costs more a unit than large: a frame that draws a few hundred parts pays
// for the frame's drawing all the same, a generation of a thousand parts for its
// beginning. Such records would carry the cost of the next, larger generation with them
// (a composition of five transforms has only a few generations before the one asked
// for, all of them small): only the records with at least 1/leastShare of the units of
// the largest count.
//
// Of those, the cost is the median of their own costs: on a machine shared with other
// work one generation can take ten times as long as its neighbours, which would carry a
// mean with it. Where the cost per unit moves with the parts of a generation (growth
// costs more a child once its arrays outgrow the memory the allocator holds), it follows
// their trend, c(parts) = c0 parts^slope: the slope is the median of the slopes between
// records of one lineage (each generation has more parts than the one before; fewer
// parts begin a new lineage) at least trendSeconds long and leastSpread apart in parts,
// held within the model's bounds (at most +-mostSlope; a cost that can only fall or only
// rise keeps a trend of the other sign, which noise draws, at 0), and c0 the median of
// what each such record says along it.
// Before any record the cost is the default.
//
// Both costs (of x1 and of x2) fitted apart would follow the mix of the work better, but
// on a machine shared with other work the records of a few generations are too noisy to
// tell them apart: the fitted pair swung by a factor of ten between generations.
class WorkModel {
public:
    // Records kept, the one under way included.
    static constexpr int kept = 6;
    // The steepest trend: the cost per unit at most halves (or doubles) as the parts
    // grow sixteenfold, so that a trend drawn through noise errs little.
    static constexpr double mostSlope = 0.25;
    // Two records make a slope when one has this many times the parts of the other.
    static constexpr double leastSpread = 1.5;
    // Slopes a trend needs: one, as a composition of five transforms has only two
    // generations long enough at its second Tab; mostSlope bounds what a noisy one does.
    static constexpr int leastSlopes = 1;
    // A record counts when it has at least 1/leastShare of the units of the largest.
    static constexpr double leastShare = 16;

    // Before anything is measured a unit of x1 takes costBeforeMeasuring seconds; records
    // shorter than trendSeconds count in the median but not in the trend.
    // The trend's slope stays within [leastSlope, mostSlopeOfTrend].
    WorkModel(double costBeforeMeasuring, double ratioOfX2, double trendSeconds = 0.01, double leastSlope = -mostSlope,
              double mostSlopeOfTrend = mostSlope)
        : defaultCost(costBeforeMeasuring), ratio(ratioOfX2), trendFloor(trendSeconds), lowestSlope(leastSlope),
          highestSlope(mostSlopeOfTrend)
    {
    }

    // Adds work of `item` to its record, the item having `parts` parts (0: as many as
    // the record's units of x1); work of another item than the last begins a new record.
    // Nothing done, or no time, records nothing.
    void Record(const void* item, double x1, double x2, double seconds, double parts = 0);
    // The seconds of x1 and x2 over `parts` parts (0: x1) at the cost fitted (or the
    // default).
    double Seconds(double x1, double x2, double parts = 0) const;
    // Seconds per unit of x1 in a generation of `parts` parts (0: at the median record's).
    double Cost(double parts = 0) const;
    // The trend's slope (0 without a trend).
    double Slope() const;
    bool Measured() const { return count > 0; }
    // The records, oldest first (i < Records()), for a look at them: parts, units
    // (x1 + ratio x2) and seconds.
    int Records() const { return count; }
    double PartsOf(int i) const { return At(i).parts; }
    double UnitsOf(int i) const { return At(i).x1 + ratio * At(i).x2; }
    double SecondsOf(int i) const { return At(i).seconds; }
    void Reset();

private:
    struct Work {
        const void* item = nullptr;
        double x1 = 0;
        double x2 = 0;
        double seconds = 0;
        double parts = 0;
    };
    // Whether a record is large enough to count.
    bool Weighs(const Work& work) const;
    // The records in order as they came, oldest first.
    const Work& At(int i) const { return records[static_cast<std::size_t>((first + i) % kept)]; }

    double defaultCost;
    double ratio;
    double trendFloor;
    double lowestSlope;
    double highestSlope;
    // A ring of records, the newest at (first + count - 1) % kept.
    std::array<Work, kept> records{};
    int first = 0;
    int count = 0;
};
