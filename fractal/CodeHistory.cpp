/*
 * Keeps codes in a deque with current as the index of the marked entry. Push cuts off the entries
 * after the mark, appends the new code and drops the oldest entries beyond limit. Back and Forward
 * only move the index.
 */
#include "fractal/CodeHistory.h"

void CodeHistory::Push(const std::string& code)
{
    // Showing the marked picture again, for example after Back, adds no duplicate entry.
    if (!entries.empty() && entries[current] == code)
        return;
    if (!entries.empty())
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(current) + 1, entries.end());
    entries.push_back(code);
    while (entries.size() > limit)
        entries.pop_front();
    // Dropping front entries shifts the indices, so the mark is set again on the new last entry;
    // with limit 3 and four entries, the mark ends at 2.
    current = entries.size() - 1;
}

void CodeHistory::Enter(const std::string& left, const std::string& entered)
{
    if (!left.empty())
        UpdateCurrent(left);
    Push(entered);
}

void CodeHistory::UpdateCurrent(const std::string& code)
{
    if (entries.empty())
        Push(code);
    else
        entries[current] = code;
}

const std::string* CodeHistory::Back()
{
    if (entries.empty() || current == 0)
        return nullptr;
    return &entries[--current];
}

const std::string* CodeHistory::Forward()
{
    // On an empty history 0 + 1 >= 0, so the result is null.
    if (current + 1 >= entries.size())
        return nullptr;
    return &entries[++current];
}

const std::string* CodeHistory::Current() const
{
    return entries.empty() ? nullptr : &entries[current];
}

void CodeHistory::Clear()
{
    entries.clear();
    current = 0;
}
