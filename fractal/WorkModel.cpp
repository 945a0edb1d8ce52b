/*
 * Fits a cost per unit to recently timed work and predicts seconds from it. Record sums the pieces
 * of one item into the newest slot of a ring of kept records, and drops the oldest record when the
 * ring is full. Weighs leaves out records too small beside the largest. Slope takes the median of
 * the log-log slopes between pairs of records in one lineage. Cost moves each counting record
 * along that slope to the size asked and takes the median. Seconds multiplies that cost by the
 * weighted units.
 */
#include "fractal/WorkModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The median of values[0 .. n - 1], which it puts in order.
template <size_t N> double Median(std::array<double, N>& values, size_t n)
{
    // Only the first n entries are sorted; the rest stay as they are. For example, n = 4 with 1,
    // 3, 2, 8 sorts to 1, 2, 3, 8 and gives 0.5 * (2 + 3) = 2.5. Callers pass n of at least 1.
    std::sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

} // namespace

void WorkModel::Record(const void* item, double x1, double x2, double seconds, double parts)
{
    // The negated comparison also turns away NaN seconds. Work in which neither amount is positive
    // records nothing.
    if (!(seconds > 0) || !(x1 > 0 || x2 > 0))
        return;
    // A new record begins when the ring is empty or the item differs from the newest record's
    // item. The same item again adds to its record, so a generation recorded over several calls
    // sums to one record.
    if (count == 0 || At(count - 1).item != item) {
        // When the ring is full, the oldest record is dropped by moving `first` on, and its slot
        // takes the new record. For example, with kept 6, first 0 and count 6, first becomes 1 and
        // count 5, and the write goes to slot (1 + 5) % 6 = 0.
        if (count == kept) {
            first = (first + 1) % kept;
            --count;
        }
        records[static_cast<size_t>((first + count) % kept)] = Work{item, 0, 0, 0, 0};
        ++count;
    }
    Work& last = records[static_cast<size_t>((first + count - 1) % kept)];
    last.x1 += x1;
    last.x2 += x2;
    last.seconds += seconds;
    // Parts keeps the largest value given. Without a value it falls back to the x1 summed so far.
    last.parts = std::max(last.parts, parts > 0 ? parts : last.x1);
}

double WorkModel::Seconds(double x1, double x2, double parts) const
{
    // The cost is taken at the given parts, or at x1 when none is given. For example, a cost of
    // 1e-7, x1 = 1e6, ratio 1 and x2 = 5e5 give 0.15 s.
    return Cost(parts > 0 ? parts : x1) * (x1 + ratio * x2);
}

bool WorkModel::Weighs(const Work& work) const
{
    // A record counts when its units times leastShare reach the largest. With a largest record of
    // 1600 units and leastShare 16, it needs at least 100. A record of zero units never counts.
    double most = 0;
    for (int i = 0; i < count; ++i)
        most = std::max(most, At(i).x1 + ratio * At(i).x2);
    const double units = work.x1 + ratio * work.x2;
    return units > 0 && units * leastShare >= most;
}

double WorkModel::Slope() const
{
    // Slopes of log cost over log parts between records that count and are long enough,
    // of one lineage each pair.
    std::array<double, kept*(kept - 1) / 2> slopes{};
    // A lineage ends where a record has no more parts than the one before it. The inner loop
    // starts in i's lineage and stops at the first such drop, so every pair is taken within one
    // rising run. Size the slope array for all kept * (kept - 1) / 2 pairs.
    size_t n = 0;
    int lineageOfI = 0;
    for (int i = 0; i < count; ++i) {
        const Work& a = At(i);
        if (i > 0 && !(a.parts > At(i - 1).parts))
            ++lineageOfI;
        int lineageOfJ = lineageOfI;
        for (int j = i + 1; j < count; ++j) {
            const Work& b = At(j);
            if (!(b.parts > At(j - 1).parts))
                ++lineageOfJ;
            if (lineageOfJ != lineageOfI)
                break;
            const double unitsA = a.x1 + ratio * a.x2;
            const double unitsB = b.x1 + ratio * b.x2;
            // A pair is skipped when either record is too small or shorter than trendFloor, when a
            // has no parts, or when b has fewer than leastSpread times a's parts.
            if (!Weighs(a) || !Weighs(b) || a.seconds < trendFloor || b.seconds < trendFloor || !(a.parts > 0) ||
                b.parts < leastSpread * a.parts)
                continue;
            // The slope is the log ratio of the two costs per unit over the log ratio of the
            // parts. For example, 1e-6 s at 1000 parts and 2e-6 s at 16000 parts give log 2 / log
            // 16 = 0.25.
            slopes[n++] = std::log((b.seconds / unitsB) / (a.seconds / unitsA)) / std::log(b.parts / a.parts);
        }
    }
    // With fewer pairs than leastSlopes there is no trend, and 0 is returned.
    if (n < static_cast<size_t>(leastSlopes))
        return 0;
    // The median is held within the model's bounds. With a bound of 0, a trend of the other sign
    // comes out as 0, and Cost then treats it as no trend at all.
    return std::clamp(Median(slopes, n), lowestSlope, highestSlope);
}

double WorkModel::Cost(double parts) const
{
    // When no parts are asked for, no trend is used, and the plain median of the records' costs is
    // taken.
    const double slope = parts > 0 ? Slope() : 0;
    // What each record says of the cost at `parts`: along the trend, in logarithms, from
    // the records in it, or the records' own costs without one.
    std::array<double, kept> said{};
    size_t n = 0;
    for (int i = 0; i < count; ++i) {
        const Work& r = At(i);
        const double units = r.x1 + ratio * r.x2;
        // With a trend, records shorter than trendFloor or without parts are also left out.
        // Without one, every record that weighs counts.
        if (!Weighs(r) || (slope != 0 && (r.seconds < trendFloor || !(r.parts > 0))))
            continue;
        // Each record's log cost is moved along the slope to `parts`. For example, 2e-6 at 16000
        // parts with slope 0.25 says about 1e-6 at 1000 parts.
        said[n++] = slope != 0 ? std::log(r.seconds / units) + slope * std::log(parts / r.parts) : r.seconds / units;
    }
    // When no record counts, the constructor's default cost is returned.
    if (n == 0)
        return defaultCost;
    // With a trend, the median is taken in logarithms and then exponentiated. Without one, it is
    // the plain median of the costs.
    return slope != 0 ? std::exp(Median(said, n)) : Median(said, n);
}

void WorkModel::Reset()
{
    // Clears the ring, so the models start again from the default cost.
    records = {};
    first = 0;
    count = 0;
}
