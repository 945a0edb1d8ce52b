#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fractal/PartRange.h"

// The transforms that made a part, from the first generation on: digit k (1 to the
// transform count) is the transform that made its ancestor in generation k, the last
// digit the transform that made the part itself. Growth writes the children of parent
// p at p * transformCount + i (i from 0), so a part's address is its index in its
// generation written in base transformCount with as many digits as the generation's
// depth, each digit plus one; and the descendants of an address in any later
// generation are one run of parts.
class LineageAddress {
public:
    // 1 .. transformCount each; empty for no part.
    std::vector<uint8_t> digits;

    // The address of part `index` of the generation `depth` deep (1 for the first);
    // empty when the index lies outside that generation or the count is not 2 to 5.
    static LineageAddress OfPart(int64_t index, int32_t transformCount, int32_t depth);
    // Reads digits separated by '.', '·' or nothing ("3.1.2.2", "3·1·2·2", "3122").
    // Refused with a one-line reason when a digit is outside 1 .. transformCount, or
    // there are more digits than `depth`.
    static std::optional<LineageAddress> Parse(const std::string& text, int32_t transformCount, int32_t depth,
                                               std::string& error);

    // The digits joined by '.': the program's fonts hold only ASCII.
    std::string Text() const;
    int32_t Length() const { return static_cast<int32_t>(digits.size()); }
    // The address one generation up; the first generation's part is its own top.
    LineageAddress Parent() const;
    // The position of the addressed part in its own generation.
    int64_t Index(int32_t transformCount) const;
    // The descendants of the addressed part (itself when depth is its own length) in
    // the generation `depth` deep; empty when that generation is older than the part.
    PartRange Subtree(int32_t transformCount, int32_t depth) const;

    bool operator==(const LineageAddress&) const = default;
};
