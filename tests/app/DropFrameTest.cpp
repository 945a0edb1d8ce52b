#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "app/FrameLoop.h"
#include "fractal/SoundCue.h"
#include "tests/kit/FractalFixture.h"

#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace {

// The frame handler with a picture dropped onto the window of a program that has none:
// only a composition made after the drop can show anything.
class DropFrame : public FractalTest {
protected:
    void SetUp() override
    {
        FractalTest::SetUp();
        char pattern[] = "/tmp/vornaly-drop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        std::vector<unsigned char> pixels(8 * 8 * 4, 0xFF);
        ASSERT_NE(stbi_write_png((root / "moon.png").c_str(), 8, 8, 4, pixels.data(), 8 * 4), 0);
        ResetScene();
        document.Generate(GEN_ALL, {4, 7, 1});
        soundCues.clear();
    }
    void TearDown() override
    {
        FractalTest::TearDown();
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(DropFrame, NInTheSameFrameComposesWithTheDroppedPicture)
{
    fake.sounds.clear();
    fake.droppedFiles = {(root / "moon.png").string()};
    fake.keys = {KEY_N};
    // Past the key delay, so that N acts in this very frame.
    frameTime = 1.0;
    RunFrame();
    EXPECT_TRUE(fake.droppedFiles.empty());
    EXPECT_TRUE(fs::exists(root / "data/vornaly/pix/moon.png"));
    ASSERT_EQ(fake.sounds.size(), 1u) << "N made a new composition";
    for (int i = 0; i < document.transformCount; ++i) {
        KIVO_GRAPHICS* picture = registry->GetGraphics(document.transforms[i].picture);
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_EQ(picture->name, "moon.png");
    }
}

// With one picture registered before, a composition drawn before the drop could only
// use that one; the compositions made in the frame of the drop use the new one too.
TEST_F(DropFrame, DropIsTakenBeforeTheKeyCommandsOfItsFrame)
{
    bool usedTheDroppedPicture = false;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        delete registry;
        registry = new KIVO();
        AddPictures(1);
        fs::remove_all(root / "data");
        SeedRuntimeRandom(seed);
        fake.droppedFiles = {(root / "moon.png").string()};
        fake.keys = {KEY_N};
        frameTime = 1.0;
        nextKeyTime = 0.0;
        RunFrame();
        ASSERT_EQ(registry->GraphicsCount(), 2);
        for (int i = 0; i < document.transformCount; ++i)
            usedTheDroppedPicture |= document.transforms[i].picture == 1;
    }
    EXPECT_TRUE(usedTheDroppedPicture);
}

} // namespace
