#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "raster/RasterPicture.h"

// The processor's pictures carry the chain of levels GL's mipmap generation makes: each
// level half the one before, rounded down, at least 1, down to 1 x 1.

namespace {

struct Chain {
    int width, height;
    std::vector<std::pair<int, int>> levels;
};

const Chain chains[] = {
    {1, 1, {{1, 1}}},
    {2, 2, {{2, 2}, {1, 1}}},
    {8, 8, {{8, 8}, {4, 4}, {2, 2}, {1, 1}}},
    {16, 4, {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
    {5, 3, {{5, 3}, {2, 1}, {1, 1}}},
    {1, 7, {{1, 7}, {1, 3}, {1, 1}}},
    {384, 896, {{384, 896}, {192, 448}, {96, 224}, {48, 112}, {24, 56}, {12, 28}, {6, 14}, {3, 7}, {1, 3}, {1, 1}}},
};

class MipChain : public ::testing::TestWithParam<Chain> {};

} // namespace

TEST_P(MipChain, HalvesEachLevelRoundingDownToOneByOne)
{
    const Chain& chain = GetParam();
    const std::vector<uint8_t> texels(static_cast<size_t>(chain.width * chain.height) * 4, 255);
    const RasterPicture picture(texels.data(), chain.width, chain.height);
    ASSERT_EQ(picture.Levels(), static_cast<int>(chain.levels.size()));
    for (int level = 0; level < picture.Levels(); ++level) {
        EXPECT_EQ(picture.LevelWidth(level), chain.levels[static_cast<size_t>(level)].first) << "level " << level;
        EXPECT_EQ(picture.LevelHeight(level), chain.levels[static_cast<size_t>(level)].second) << "level " << level;
    }
    // Past the last level, the last.
    EXPECT_EQ(picture.LevelWidth(picture.Levels() + 3), 1);
}

// Named by their sizes: a vector in the parameter would print its address.
INSTANTIATE_TEST_SUITE_P(Sizes, MipChain, ::testing::ValuesIn(chains),
                         [](const ::testing::TestParamInfo<Chain>& param) {
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });

TEST(RasterPicture, EachLevelIsTheLinearFilterOfTheOneBefore)
{
    // Black and white columns: the next level's texel lies between the two, mid grey,
    // rounded to the nearest of 8 bits; the 1 x 1 level keeps it.
    const uint8_t texels[] = {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255};
    const RasterPicture picture(texels, 2, 2);
    float out[4];
    picture.Sample(1, 0.5f, 0.5f, out);
    for (float channel : out)
        EXPECT_NEAR(channel, 128.0f / 255.0f, 1e-6f);
    // A level of detail of 1 or more samples only the smaller level; 0 or less level 0.
    picture.SampleMipmapped(1.0f, 0.25f, 0.5f, out);
    EXPECT_NEAR(out[0], 128.0f / 255.0f, 1e-6f);
    picture.SampleMipmapped(0.0f, 0.25f, 0.5f, out);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(picture.Average()[0], 0.5f, 1e-6f);
}

TEST(RasterPicture, NoTexelsOrNoSizeIsAnEmptyPicture)
{
    const uint8_t texel[4] = {255, 255, 255, 255};
    EXPECT_EQ(RasterPicture(nullptr, 4, 4).Levels(), 0);
    EXPECT_EQ(RasterPicture(texel, 0, 1).Levels(), 0);
    EXPECT_EQ(RasterPicture(texel, 1, -1).Levels(), 0);
}
