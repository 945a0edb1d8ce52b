#include <gtest/gtest.h>

#include <vector>

#include "engine/files/EngineFiles.h"

// Before Open and after Close the engines find no file, but bytes they are given in
// memory are taken as they are.
TEST(EngineFiles, WithoutTheLookupNothingIsFoundButBytesInMemoryAreTaken)
{
    EngineFiles files;
    uint32_t size = 7;
    EXPECT_EQ(files.Load("pix\\glow.png", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(files.AttachPack("Graphics.paq"));
    bool failed = false;
    EXPECT_TRUE(files.FindFiles("pix\\*.png", &failed).empty());
    EXPECT_TRUE(failed);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(files.LoadBytes("pix\\glow.png", 0, &bytes));
    const char given[] = {'P', 'N', 'G'};
    ASSERT_TRUE(files.LoadBytes(given, sizeof given, &bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'P', 'N', 'G'}));
    EXPECT_FALSE(files.LoadBytes(nullptr, 3, &bytes));
}
