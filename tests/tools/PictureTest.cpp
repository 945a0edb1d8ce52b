/*
 * Checks the generated picture set from MakePictures: 12 to 16 pictures with unique lower-case
 * .png names, sides of 256 to 1024, one alpha byte per pixel, a clear two-pixel border and a peak
 * alpha of at least 230. It also checks that WritePicturePng writes white with the picture's
 * alpha, reading the file back with stb_image. WritePicturePng returns false on success, as the
 * ASSERT_FALSE shows.
 */
#include "tools/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include <stb_image.h>

namespace {

TEST(Pictures, SetIsUsableByTheProgram)
{
    std::vector<Picture> pictures = MakePictures();
    ASSERT_GE(pictures.size(), 12u);
    ASSERT_LE(pictures.size(), 16u);
    std::set<std::string> names;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(names.insert(p.name).second) << "duplicate name";
        // The name must be longer than ".png" alone.
        EXPECT_TRUE(p.name.size() > 4 && p.name.ends_with(".png"));
        EXPECT_TRUE(std::none_of(p.name.begin(), p.name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
        EXPECT_GE(p.width, 256);
        EXPECT_LE(p.width, 1024);
        EXPECT_GE(p.height, 256);
        EXPECT_LE(p.height, 1024);
        // Alpha is row-major, one byte per pixel, and the border check below indexes it on that
        // basis.
        ASSERT_EQ(p.alpha.size(), static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
        // Two pixels of clear border: no shape is cut at the edge or touches it.
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2) {
                    ASSERT_EQ(p.alpha[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)],
                              0)
                        << "at " << x << "," << y;
                }
            }
        }
        // Strong enough to show when scaled down to a few pixels.
        EXPECT_GE(*std::max_element(p.alpha.begin(), p.alpha.end()), 230);
    }
}

TEST(Pictures, PngHoldsWhiteAndTheAlpha)
{
    std::vector<Picture> pictures = MakePictures();
    // Index 3 is always present, since the set holds at least 12.
    const Picture& p = pictures.at(3);
    std::string path = (std::filesystem::temp_directory_path() / ("vornaly_picture_test_" + p.name)).string();
    ASSERT_FALSE(WritePicturePng(p, path));
    int w = 0, h = 0, channels = 0;
    // Asking for 4 components converts the data to RGBA, while channels still reports what the
    // file holds, so the check below proves the file itself has alpha.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    // The file is removed before any ASSERT can return, because the pixels are already in memory.
    std::remove(path.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, p.width);
    EXPECT_EQ(h, p.height);
    EXPECT_EQ(channels, 4);
    size_t mismatches = 0;
    for (size_t i = 0; i < p.alpha.size(); ++i)
        if (data[i * 4] != 255 || data[i * 4 + 1] != 255 || data[i * 4 + 2] != 255 || data[i * 4 + 3] != p.alpha[i])
            ++mismatches;
    stbi_image_free(data);
    EXPECT_EQ(mismatches, 0u);
}

} // namespace
