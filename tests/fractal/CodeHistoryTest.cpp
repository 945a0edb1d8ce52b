/*
 * These tests cover a back-and-forward history of code strings with one marked entry, like a
 * browser's. Push adds after the mark, drops anything ahead of it, and ignores a code equal to the
 * marked one. Back and Forward move the mark and return the entry reached, or nullptr at either
 * end without moving. UpdateCurrent rewrites the marked entry, and Enter updates the entry being
 * left before pushing the new one. Only the newest defaultLimit entries are kept.
 */
#include "fractal/CodeHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The whole history, oldest first, with the marked entry in brackets.
std::string Walk(const CodeHistory& h)
{
    // Walk works on a copy, so rewinding to the oldest entry leaves the caller's mark alone. Back
    // returns nullptr once the oldest entry is reached.
    CodeHistory copy = h;
    while (copy.Back()) {
    }
    std::string text;
    for (size_t i = 0; i < copy.Size(); ++i) {
        // After the rewind, Current is the oldest entry and each Forward steps one newer. Position
        // is compared with i, so it counts from the oldest entry, starting at 0.
        const std::string& code = *copy.Current();
        text += i == h.Position() ? "[" + code + "]" : code;
        copy.Forward();
    }
    return text;
}

} // namespace

TEST(CodeHistory, EmptyHasNothingToShowEitherWay)
{
    CodeHistory h;
    EXPECT_EQ(h.Current(), nullptr);
    EXPECT_EQ(h.Back(), nullptr);
    EXPECT_EQ(h.Forward(), nullptr);
    EXPECT_EQ(h.Size(), 0u);
}

TEST(CodeHistory, BackAndForwardWalkThePicturesInTheOrderShown)
{
    CodeHistory h;
    for (const char* code : {"a", "b", "c"})
        h.Push(code);
    EXPECT_EQ(Walk(h), "ab[c]");
    EXPECT_EQ(*h.Back(), "b");
    EXPECT_EQ(*h.Back(), "a");
    EXPECT_EQ(h.Back(), nullptr);
    EXPECT_EQ(Walk(h), "[a]bc") << "at the oldest the mark stays";
    EXPECT_EQ(*h.Forward(), "b");
    EXPECT_EQ(*h.Forward(), "c");
    EXPECT_EQ(h.Forward(), nullptr);
    EXPECT_EQ(Walk(h), "ab[c]");
}

TEST(CodeHistory, ANewPictureAfterGoingBackDropsWhatWasForward)
{
    CodeHistory h;
    for (const char* code : {"a", "b", "c"})
        h.Push(code);
    h.Back();
    h.Back();
    // After two Backs the mark is on "a", so pushing "d" discards "b" and "c".
    h.Push("d");
    EXPECT_EQ(Walk(h), "a[d]");
    EXPECT_EQ(h.Forward(), nullptr);
}

TEST(CodeHistory, UpdatingKeepsThePictureAsLastSeenInItsPlace)
{
    CodeHistory h;
    // An empty history has no marked entry to rewrite, so the code is added as the first one.
    h.UpdateCurrent("a1");
    EXPECT_EQ(Walk(h), "[a1]") << "an empty history takes the code as its first entry";
    h.Push("b1");
    h.Back();
    h.UpdateCurrent("a2");
    EXPECT_EQ(Walk(h), "[a2]b1");
}

TEST(CodeHistory, TheSameCodeTwiceIsOneEntry)
{
    CodeHistory h;
    h.Push("a");
    h.Push("a");
    EXPECT_EQ(Walk(h), "[a]");
}

TEST(CodeHistory, KeepsTheNewestUpToItsLimit)
{
    CodeHistory h;
    // 150 pushes of "0" to "149" with room for 100: the size, the 99 steps back and the oldest
    // entry "50" together show that the newest 100 are kept.
    for (int i = 0; i < 150; ++i)
        h.Push(std::to_string(i));
    EXPECT_EQ(h.Size(), CodeHistory::defaultLimit);
    EXPECT_EQ(*h.Current(), "149");
    const std::string* oldest = nullptr;
    int steps = 0;
    while (const std::string* code = h.Back()) {
        oldest = code;
        ++steps;
    }
    EXPECT_EQ(steps, 99);
    EXPECT_EQ(*oldest, "50");
}

TEST(CodeHistory, EnteringAPictureKeepsTheOneLeftAsItWasLastSeen)
{
    struct Case {
        const char* what;
        std::vector<std::string> before;
        int back;
        std::string left, entered;
        std::string expected;
    };
    // Each case pushes `before`, steps back `back` times, and then calls Enter. The left code
    // replaces the marked entry, or is dropped when it is empty, and the entered code is pushed
    // after it. In the last case, the left "b" and the entered "b" are equal, so no second entry
    // appears.
    const Case cases[] = {
        {"into an empty history", {}, 0, "a", "b", "a[b]"},
        {"without a picture left", {}, 0, "", "b", "[b]"},
        {"after the last", {"a", "b"}, 0, "b2", "c", "ab2[c]"},
        {"after walking back, dropping those ahead", {"a", "b", "c"}, 2, "a2", "d", "a2[d]"},
        {"the same picture again", {"a", "b"}, 0, "b", "b", "a[b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodeHistory h;
        for (const std::string& code : c.before)
            h.Push(code);
        for (int i = 0; i < c.back; ++i)
            h.Back();
        h.Enter(c.left, c.entered);
        EXPECT_EQ(Walk(h), c.expected);
    }
}
