/*
 * Splits a run of parents into two halves, grows one on a helper thread, and merges the two
 * halves' ranges after the join.
 */
#include "fractal/GrowthThreads.h"

#include <system_error>
#include <thread>

#include "fractal/GrowthKernel.h"

bool GrowthHasTwoThreads()
{
    // Read once, on the first call; a report of 0 (count unknown) counts as one thread.
    static const bool twoThreads = std::thread::hardware_concurrency() > 1;
    return twoThreads;
}

void GrowChildrenOnTwoThreads(const GrowthRules& rules, const PART* parents, int32_t n, PART* children,
                              GrowthRanges& ranges)
{
    const int32_t half = n / 2;
    const PART* secondParents = parents + half;
    PART* secondChildren = children + static_cast<int64_t>(half) * rules.count;
    // The second half widens ranges of its own, so the two threads never write the same object.
    GrowthRanges second;
    std::thread helper;
    try {
        helper = std::thread([&] { GrowChildren(rules, secondParents, n - half, secondChildren, second); });
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit, or memory): this one grows both halves.
    }
    GrowChildren(rules, parents, half, children, ranges);
    if (helper.joinable())
        helper.join();
    else
        GrowChildren(rules, secondParents, n - half, secondChildren, second);
    ranges.Take(second);
}
