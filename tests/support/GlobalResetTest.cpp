/*
 * Checks that calling a GlobalReset built over a list of globals puts each listed one back to the
 * value from its definition, including arrays, structs and containers. It runs two rounds, so a
 * reset must work more than once, and leaves a global outside the list untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GlobalReset.h"

namespace {

struct Seeds {
    int transform, palette;
};

int count = 7;
double scale = 0.5;
const char* name = "at load";
int recent[3] = {-1, -2, -3};
Seeds seeds = {4, 5};
std::vector<int> queue;
std::string text;
int outside = 11;

// Defined after the globals in this file, so they are already initialized when it is built;
// outside is deliberately left out of the list.
const GlobalReset listed(count, scale, name, recent, seeds, queue, text);

} // namespace

TEST(GlobalReset, PutsEveryGlobalOfTheListBackToItsDefinitionsValueAndNoOther)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first reset" : "second reset");
        count = 1;
        scale = 3.0;
        name = "changed";
        recent[1] = 9;
        seeds = {0, 0};
        queue = {1, 2};
        text = "changed";
        outside = 12;
        listed();
        EXPECT_EQ(count, 7);
        EXPECT_EQ(scale, 0.5);
        EXPECT_STREQ(name, "at load");
        EXPECT_EQ(recent[0], -1);
        EXPECT_EQ(recent[1], -2);
        EXPECT_EQ(recent[2], -3);
        EXPECT_EQ(seeds.transform, 4);
        EXPECT_EQ(seeds.palette, 5);
        EXPECT_TRUE(queue.empty());
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(outside, 12);
    }
}
