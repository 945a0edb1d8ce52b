#include "fractal/WorkModel.h"

#include <cstddef>

void WorkModel::Record(const void* item, double x1, double x2, double seconds)
{
    if (!(seconds > 0) || !(x1 > 0 || x2 > 0))
        return;
    if (count == 0 || records[static_cast<size_t>((first + count - 1) % kept)].item != item) {
        if (count == kept) {
            first = (first + 1) % kept;
            --count;
        }
        records[static_cast<size_t>((first + count) % kept)] = Work{item, 0, 0, 0};
        ++count;
    }
    Work& last = records[static_cast<size_t>((first + count - 1) % kept)];
    last.x1 += x1;
    last.x2 += x2;
    last.seconds += seconds;
}

double WorkModel::Cost() const
{
    std::array<double, kept> costs{};
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Work& r = records[static_cast<size_t>((first + i) % kept)];
        const double units = r.x1 + ratio * r.x2;
        if (!(units > 0))
            continue;
        // In order as they come: a handful of records.
        size_t at = static_cast<size_t>(n++);
        for (; at > 0 && costs[at - 1] > r.seconds / units; --at)
            costs[at] = costs[at - 1];
        costs[at] = r.seconds / units;
    }
    if (n == 0)
        return defaultCost;
    const auto middle = static_cast<size_t>(n / 2);
    return n % 2 ? costs[middle] : 0.5 * (costs[middle - 1] + costs[middle]);
}

void WorkModel::Reset()
{
    records = {};
    first = 0;
    count = 0;
}
