/*
 * Converts between a part's index in a generation and its lineage digits, reads and writes those
 * digits as text, and turns an address into the run of its descendants in a deeper generation.
 * Power reports -1 instead of a wrapped product, so sizes past int64_t fail rather than alias.
 */
#include "fractal/LineageAddress.h"

#include <limits>

namespace {

// count to the power n, or -1 beyond what an int64_t holds.
int64_t Power(int64_t count, int32_t n)
{
    int64_t p = 1;
    for (int32_t k = 0; k < n; ++k) {
        // Checked before multiplying: p * count overflows exactly when p exceeds max / count.
        if (p > std::numeric_limits<int64_t>::max() / count)
            return -1;
        p *= count;
    }
    return p;
}

} // namespace

LineageAddress LineageAddress::OfPart(int64_t index, int32_t transformCount, int32_t depth)
{
    LineageAddress address;
    const int64_t size = transformCount >= 2 && transformCount <= 5 && depth >= 1 ? Power(transformCount, depth) : -1;
    if (size < 0 || index < 0 || index >= size)
        return address;
    address.digits.resize(static_cast<size_t>(depth));
    // Base-transformCount digits, filled from the last: index 5 with 2 transforms at depth 3 is
    // binary 101, giving 2.1.2.
    for (int32_t k = depth - 1; k >= 0; --k) {
        address.digits[static_cast<size_t>(k)] = static_cast<uint8_t>(index % transformCount + 1);
        index /= transformCount;
    }
    return address;
}

std::optional<LineageAddress> LineageAddress::Parse(const std::string& text, int32_t transformCount, int32_t depth,
                                                    std::string& error)
{
    LineageAddress address;
    // The middle dot in UTF-8.
    const std::string dot = "\xC2\xB7";
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Separators are skipped wherever they stand, so doubled, leading or trailing dots are
        // accepted.
        if (c == '.') {
            ++i;
        } else if (text.compare(i, dot.size(), dot) == 0) {
            i += dot.size();
        } else if (c >= '1' && c <= '0' + transformCount) {
            address.digits.push_back(static_cast<uint8_t>(c - '0'));
            ++i;
        } else {
            error = "the address '" + text + "' holds '" + std::string(1, c) + "': its digits are 1 to " +
                    std::to_string(transformCount) + ", one for each generation";
            return std::nullopt;
        }
    }
    if (address.digits.empty()) {
        error = "the address '" + text + "' has no digit";
        return std::nullopt;
    }
    // Fewer digits than depth are accepted: such an address names an ancestor, whose subtree lies
    // in the deeper generation.
    if (address.Length() > depth) {
        error = "the address '" + text + "' has " + std::to_string(address.Length()) + " digits, but the picture is " +
                std::to_string(depth) + " generations deep";
        return std::nullopt;
    }
    return address;
}

std::string LineageAddress::Text() const
{
    std::string text;
    for (uint8_t d : digits) {
        if (!text.empty())
            text += '.';
        text += static_cast<char>('0' + d);
    }
    return text;
}

LineageAddress LineageAddress::Parent() const
{
    LineageAddress parent = *this;
    if (parent.digits.size() > 1)
        parent.digits.pop_back();
    return parent;
}

int64_t LineageAddress::Index(int32_t transformCount) const
{
    int64_t index = 0;
    // Undoes OfPart: 2.1.2 with 2 transforms gives ((0*2+1)*2+0)*2+1 = 5.
    for (uint8_t d : digits)
        index = index * transformCount + (d - 1);
    return index;
}

PartRange LineageAddress::Subtree(int32_t transformCount, int32_t depth) const
{
    if (digits.empty() || depth < Length() || transformCount < 2)
        return {};
    // Each generation below the address multiplies the run by transformCount: 2.1 with 2
    // transforms at depth 3 has index 2 and span 2, so parts 4 and 5.
    const int64_t span = Power(transformCount, depth - Length());
    const int64_t first = span < 0 ? -1 : Index(transformCount) * span;
    // The range must fit PartRange's int32_t bounds; otherwise the empty range is returned.
    if (first < 0 || first + span > std::numeric_limits<int32_t>::max())
        return {};
    return {static_cast<int32_t>(first), static_cast<int32_t>(first + span)};
}
