/*
 * Tests LoadGraphics and LoadSounds against the fake engine, each test in its own temporary
 * working folder. Pictures are written to disk, while font descriptions and sounds are put in
 * fake.files. The fixture makes the folder current before it builds the ProgramWorld, so relative
 * paths such as pix/a.png land in that folder. Both loaders return true on failure, so
 * ASSERT_FALSE means the load went through. The picture tests check search order, alternating
 * blend, texture size, hot spot and the fingerprint; the font and sound tests check what is
 * registered and where loading stops.
 */
#include "app/ResourceLoading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "state/App.h"
#include "app/ResourceLoading.h"
#include "app/ProgramWorld.h"
#include "registry/KIVO.h"
#include "drawing/gfxFont.h"
#include "drawing/gfxSprite.h"
#include "tests/kit/FakeEngine.h"

#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh temporary working folder with the globals that loading
// touches set up: the fake engine, an empty registry, no fonts, no effects.
class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        // mkdtemp replaces the trailing XXXXXX in place, so pattern must be a writable array and
        // afterwards holds the created folder's name.
        char pattern[] = "/tmp/vornaly-loading-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::current_path(folder);
        // The world is built only after the folder change, so whatever it sets up starts inside
        // the empty temporary folder.
        world.emplace();
    }
    void TearDown() override
    {
        // The world is dropped first, while the temporary folder is still current; only then is
        // the old folder restored and the temporary one deleted with all it holds.
        world.reset();
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    static void WritePng(const std::string& path, int width, int height)
    {
        // Every byte is 0x80, a mid-grey and half-transparent fill; the tests only care about the
        // size and that the file is valid PNG.
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0x80);
        ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4), 0) << path;
    }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        // Writes the bytes unchanged, so a file that only has a .png name can be used as a corrupt
        // picture.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> RegisteredNames() const
    {
        // Lists every registry entry, including ones added before loading, so a test can see that
        // loading appends rather than replaces.
        std::vector<std::string> names;
        for (int i = 0; i < registry->GraphicsCount(); ++i)
            names.push_back(registry->GetGraphics(i)->name);
        return names;
    }

    // Declared before world, so the fake outlives the world when the fixture is destroyed.
    FakeEngine fake;
    std::optional<ProgramWorld> world;
    fs::path previous;
    fs::path folder;
};

TEST_F(LoadingTest, PicturesAreRegisteredInSearchOrderWithAlternatingBlend)
{
    // With power-of-two textures each side is rounded up: 10x6 becomes 16x8, 33x20 becomes 64x32
    // and 7x7 becomes 8x8, as the table below expects.
    fake.powerOfTwoTextures = true;
    fs::create_directory("pix");
    WritePng("pix/r.png", 7, 7);
    WritePng("pix/Q.png", 33, 20);
    WritePng("pix/p.png", 10, 6);
    WriteFile("pix/notes.txt", "not a picture");
    // An entry that already exists; the expected picture numbers 6, 7 and 8 follow its last
    // argument 5, and the new entries come after it.
    registry->AddGraphics("earlier", 0, 0, 0, 1, 1, 0, 0, 5);

    ASSERT_FALSE(LoadGraphics());
    // The files were written r, Q, p, and plain byte order would put Q first, so the expected p,
    // Q, r order ignores case; notes.txt is not matched.
    ASSERT_EQ(RegisteredNames(), (std::vector<std::string>{"earlier", "p.png", "Q.png", "r.png"}));

    struct Expect {
        int number;
        int blend;
        float width, height, hotX, hotY;
        int texWidth, texHeight;
    };
    // The blend counts found files, not registry slots: p.png sits at registry index 1 but is the
    // first file, so it is additive. The hot spot is half the size, cut down to a whole number:
    // 33/2 gives 16 and 7/2 gives 3.
    const Expect expected[] = {
        {6, BLEND_ADDITIVE, 10, 6, 5, 3, 16, 8},
        {7, BLEND_ALPHA, 33, 20, 16, 10, 64, 32},
        {8, BLEND_ADDITIVE, 7, 7, 3, 3, 8, 8},
    };
    for (int i = 0; i < 3; ++i) {
        const Expect& e = expected[i];
        KIVO_GRAPHICS* picture = registry->GetGraphics(i + 1);
        SCOPED_TRACE(picture->name);
        gfxSprite* sprite = picture->sprite;
        EXPECT_EQ(picture->number, e.number);
        EXPECT_EQ(sprite->quad.blend, e.blend);
        EXPECT_EQ(sprite->texX, 0.0f);
        EXPECT_EQ(sprite->texY, 0.0f);
        EXPECT_EQ(sprite->width, e.width);
        EXPECT_EQ(sprite->height, e.height);
        EXPECT_EQ(sprite->hotX, e.hotX);
        EXPECT_EQ(sprite->hotY, e.hotY);
        EXPECT_EQ(sprite->texWidth, float(e.texWidth));
        EXPECT_EQ(sprite->texHeight, float(e.texHeight));
        // Vertex 2 is the far corner, so its texture coordinates are the part of the padded
        // texture the picture covers, e.g. 10/16 by 6/8.
        EXPECT_FLOAT_EQ(sprite->quad.v[2].tx, static_cast<float>(e.width) / static_cast<float>(e.texWidth));
        EXPECT_FLOAT_EQ(sprite->quad.v[2].ty, static_cast<float>(e.height) / static_cast<float>(e.texHeight));
        for (const gfxVertex& v : sprite->quad.v)
            EXPECT_EQ(v.col, 0xFFFFFFFFu);
        const FakeEngine::Texture& texture = fake.textures.at(sprite->GetTexture());
        EXPECT_EQ(texture.name, "pix\\" + picture->name);
        EXPECT_TRUE(texture.mipmap);
    }
}

TEST_F(LoadingTest, FolderNamedLikeAPictureIsSkippedButCounted)
{
    // The folder b.png takes the second place in the search and so uses the alpha turn. That is
    // why c.png (third) is additive and d.png (fourth) is alpha.
    fs::create_directories("pix/b.png");
    WritePng("pix/a.png", 4, 4);
    WritePng("pix/c.png", 4, 4);
    WritePng("pix/d.png", 4, 4);
    ASSERT_FALSE(LoadGraphics());
    ASSERT_EQ(RegisteredNames(), (std::vector<std::string>{"a.png", "c.png", "d.png"}));
    EXPECT_EQ(registry->GetGraphics(0)->sprite->quad.blend, BLEND_ADDITIVE);
    EXPECT_EQ(registry->GetGraphics(1)->sprite->quad.blend, BLEND_ADDITIVE);
    EXPECT_EQ(registry->GetGraphics(2)->sprite->quad.blend, BLEND_ALPHA);
}

TEST_F(LoadingTest, TheLoadedPicturesAreFingerprintedByNameAndBytesInOrder)
{
    fs::create_directory("pix");
    WritePng("pix/a.png", 4, 4);
    WritePng("pix/b.png", 8, 8);
    ASSERT_FALSE(LoadGraphics());
    // Kept by value so the next loads can be compared with it.
    const PictureSetFingerprint first = loadedPictures;
    EXPECT_EQ(first.count, 2u);

    // The same files again: the same fingerprint, not one that keeps growing.
    ASSERT_FALSE(LoadGraphics());
    // Equal after a second load of the same files, so each load starts a new fingerprint instead
    // of adding to the last.
    EXPECT_EQ(loadedPictures, first);

    // Another picture's bytes under the same name change it.
    WritePng("pix/b.png", 8, 4);
    ASSERT_FALSE(LoadGraphics());
    EXPECT_EQ(loadedPictures.count, 2u);
    // The name and count stay the same, so only the changed bytes can account for the different
    // hash.
    EXPECT_NE(loadedPictures.hash, first.hash);
}

TEST_F(LoadingTest, AFolderThatCannotBeListedIsAFailedLoad)
{
    // The search answers from the fake instead of the disk, and here it fails; nothing may be
    // registered.
    fake.scriptedSearch = true;
    fake.searchFails = true;
    EXPECT_TRUE(LoadGraphics());
    EXPECT_EQ(registry->GraphicsCount(), 0);
}

TEST_F(LoadingTest, CorruptPictureFailsAndStopsTheSearchThere)
{
    fs::create_directory("pix");
    WritePng("pix/a.png", 4, 4);
    WriteFile("pix/b.png", "this is not a PNG file");
    WritePng("pix/c.png", 4, 4);
    EXPECT_TRUE(LoadGraphics());
    // The broken picture is still registered, with texture 0, and the check below shows that no
    // texture was ever created for c.png.
    ASSERT_EQ(RegisteredNames(), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_NE(registry->GetGraphics(0)->sprite->GetTexture(), 0u);
    EXPECT_EQ(registry->GetGraphics(1)->sprite->GetTexture(), 0u);
    for (const auto& [handle, texture] : fake.textures)
        EXPECT_NE(texture.name, "pix\\c.png");
}

TEST_F(LoadingTest, EmptyOrMissingPictureFolderIsNoFailure)
{
    ASSERT_FALSE(LoadGraphics());
    EXPECT_EQ(registry->GraphicsCount(), 0);
    // Even with no pictures and no font files, both font objects exist.
    EXPECT_NE(bigFont, nullptr);
    EXPECT_NE(smallFont, nullptr);

    fs::create_directory("pix");
    WriteFile("pix/readme.txt", "x");
    ASSERT_FALSE(LoadGraphics());
    EXPECT_EQ(registry->GraphicsCount(), 0);
}

TEST_F(LoadingTest, FontsAreReadFromTheirDescriptions)
{
    fs::create_directories("graphics");
    WritePng("graphics/font.png", 32, 32);
    WritePng("graphics/small.png", 16, 16);
    // Char lines give the code first, here 41 and 42, which the checks read as 'A' and 'B'; the
    // fifth field is the glyph height, which becomes the line height of 20 and 9.
    fake.files["graphics\\font.fnt"] = "[GFXFONT]\nBitmap = font.png\nChar = 41,0,0,10,20,0,0\n";
    fake.files["graphics\\fontsmall.fnt"] = "[GFXFONT]\nBitmap = small.png\nChar = 42,0,0,5,9,0,0\n";
    ASSERT_FALSE(LoadGraphics());
    ASSERT_NE(bigFont, nullptr);
    ASSERT_NE(smallFont, nullptr);
    EXPECT_NE(bigFont->glyphs[static_cast<unsigned char>('A')], nullptr);
    EXPECT_EQ(bigFont->lineHeight, 20.0f);
    EXPECT_NE(smallFont->glyphs[static_cast<unsigned char>('B')], nullptr);
    EXPECT_EQ(smallFont->lineHeight, 9.0f);
    // The atlas name from Bitmap is looked up in the graphics folder of its description.
    EXPECT_EQ(fake.textures.at(smallFont->texture).name, "graphics\\small.png");
}

TEST_F(LoadingTest, MissingFontsStillLoad)
{
    ASSERT_FALSE(LoadGraphics());
    ASSERT_NE(bigFont, nullptr);
    size_t before = fake.quads.size();
    bigFont->Render(0, 0, 2, "Vornaly");
    // A font whose files are missing draws nothing: rendering adds no quads.
    EXPECT_EQ(fake.quads.size(), before);
}

TEST_F(LoadingTest, LoadingWithoutEngineOrRegistryFails)
{
    delete registry;
    registry = nullptr;
    // Each loader is tested without what it needs: graphics with no registry, then sounds with no
    // engine.
    EXPECT_TRUE(LoadGraphics());
    engine = nullptr;
    EXPECT_TRUE(LoadSounds());
}

TEST_F(LoadingTest, SoundsLoadInOrderUntilOneIsMissing)
{
    // The loading order; names and handles line up index by index.
    const char* names[] = {"sound\\one.mp3", "sound\\iter.mp3", "sound\\a1.mp3", "sound\\a2.mp3",
                           "sound\\a3.mp3",  "sound\\a4.mp3",   "sound\\a5.mp3", "sound\\a6.mp3"};
    HEFFECT* handles[] = {&effectColors,          &effectIteration,       &effectCompositions[0],
                          &effectCompositions[1], &effectCompositions[2], &effectCompositions[3],
                          &effectCompositions[4], &effectCompositions[5]};
    // missing: index of the absent file, 8 for none.
    for (int missing : {8, 1, 0, 7}) {
        SCOPED_TRACE(missing);
        fake.files.clear();
        fake.effects.clear();
        for (HEFFECT* handle : handles)
            *handle = 0;
        for (int i = 0; i < 8; ++i)
            if (i != missing)
                fake.files[names[i]] = "mp3 bytes";
        // Loading stops at the first absent file. With missing = 1 only one.mp3 is loaded: the
        // first handle is set, and the other seven stay 0.
        EXPECT_EQ(LoadSounds(), missing < 8);
        for (int i = 0; i < 8; ++i) {
            if (i < missing) {
                ASSERT_NE(*handles[i], 0u) << names[i];
                EXPECT_EQ(fake.effects.at(*handles[i]), names[i]);
            } else {
                EXPECT_EQ(*handles[i], 0u) << names[i];
            }
        }
        EXPECT_EQ(fake.effects.size(), size_t(missing));
    }
}

} // namespace
