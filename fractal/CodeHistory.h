#pragma once

#include <cstddef>
#include <deque>
#include <string>

// The compositions shown, oldest first, each kept as its code, with a mark on the one
// shown. Back and Forward walk it as a browser walks its history: a new picture shown
// after going back drops the entries forward of the mark. Holds at most `limit`
// entries; past that the oldest go.
class CodeHistory {
public:
    static constexpr size_t defaultLimit = 100;

    explicit CodeHistory(size_t maxEntries = defaultLimit) : limit(maxEntries < 1 ? 1 : maxEntries) {}

    // A new picture is shown: its code goes after the marked entry and takes the mark.
    // A code equal to the marked entry's adds nothing.
    void Push(const std::string& code);
    // A new picture `entered` is shown in place of the marked one, which the user left
    // as `left`: the marked entry takes `left`, then `entered` is pushed. Every way of
    // showing a new picture goes through here. Into an empty history `left` goes first.
    void Enter(const std::string& left, const std::string& entered);
    // The picture shown has changed without becoming another one (it grew, the view
    // moved, the palette stepped): the marked entry takes its code. Into an empty
    // history the code goes as its first entry.
    void UpdateCurrent(const std::string& code);
    // Moves the mark one entry back (forward) and gives that entry's code; null, with
    // the mark left where it is, when there is none.
    const std::string* Back();
    const std::string* Forward();

    // The marked entry's code; null when the history is empty.
    const std::string* Current() const;
    size_t Size() const { return entries.size(); }
    // Index of the marked entry, from 0 for the oldest.
    size_t Position() const { return current; }
    void Clear();

private:
    std::deque<std::string> entries;
    size_t current = 0;
    size_t limit;
};
