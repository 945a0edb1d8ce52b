#pragma once

#include <cstdint>

// The parts first .. end - 1 of a generation, in the order NEXT holds them.
struct PartRange {
    int32_t first = 0;
    int32_t end = 0;

    bool Empty() const { return end <= first; }
    bool Contains(int32_t index) const { return index >= first && index < end; }
    bool operator==(const PartRange&) const = default;
};
