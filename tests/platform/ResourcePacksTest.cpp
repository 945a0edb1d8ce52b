/*
 * Tests the engine's resource lookup on real zip packs and loose files in the fixture's working
 * folder. Packs attached earlier win over later ones, and packs win over the folder. Backslashes
 * work as separators, and missing, empty or ..-climbing names give null. FindFiles matches a
 * wildcard regardless of the name's case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/EngineInFolder.h"

// Files in packs and in the working folder, found through the real engine.

namespace fs = std::filesystem;

namespace {

class Resources : public EngineInFolder {
protected:
    // Zips a folder of the working folder into a pack and removes the folder.
    void MakePack(const std::string& pack, const std::string& dir)
    {
        // cmake's tar command runs in the process's working folder, so pack and dir are relative
        // to it.
        std::string command = "cmake -E tar cf " + pack + " --format=zip " + dir;
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Removing the folder lets the same paths be written again for the next pack or as loose
        // files.
        fs::remove_all(folder.path / dir);
    }

    std::string Load(const char* name)
    {
        // Starts at a value no test file has, so a failed load is seen to set size to 0.
        uint32_t size = 12345;
        void* data = engine->Resource_Load(name, &size);
        if (!data) {
            EXPECT_EQ(size, 0u);
            return "<none>";
        }
        // The bytes are copied out before Resource_Free releases the buffer.
        std::string bytes(static_cast<const char*>(data), size);
        engine->Resource_Free(data);
        return bytes;
    }
};

TEST_F(Resources, BackslashedNameIsFoundInPackBeforeWorkingFolder)
{
    folder.Write("res1/art/font.fnt", "from the first pack");
    MakePack("First.paq", "res1");
    // font.fnt now exists in both packs and then in the folder, so the text loaded shows which
    // source was searched first.
    folder.Write("res1/art/font.fnt", "from the second pack");
    folder.Write("res1/art/second.txt", "second only");
    MakePack("Second.paq", "res1");
    folder.Write("res1/art/font.fnt", "from the folder");
    folder.Write("res1/art/loose.txt", "loose");

    EXPECT_TRUE(engine->Resource_AttachPack("First.paq", nullptr));
    EXPECT_TRUE(engine->Resource_AttachPack("Second.paq", nullptr));
    EXPECT_EQ(Load("res1\\art\\font.fnt"), "from the first pack");
    EXPECT_EQ(Load("res1\\art\\second.txt"), "second only");
    EXPECT_EQ(Load("res1\\art\\loose.txt"), "loose");
    EXPECT_EQ(Load("res1/art/loose.txt"), "loose");
}

TEST_F(Resources, MissingOrUnsafeNameGivesNull)
{
    folder.Write("inside.txt", "x");
    EXPECT_EQ(Load("inside.txt"), "x");
    EXPECT_EQ(Load("nothing\\here.txt"), "<none>");
    // Refused even though inside.txt exists, because the name climbs out with "..".
    EXPECT_EQ(Load("..\\inside.txt"), "<none>");
    EXPECT_EQ(Load(""), "<none>");
}

TEST_F(Resources, EmptyFileLoadsAsEmpty)
{
    folder.Write("empty.txt", "");
    EXPECT_EQ(Load("empty.txt"), "");
}

TEST_F(Resources, OnlyZipArchivesAttach)
{
    folder.Write("Text.paq", "this is not an archive");
    // A folder named like a pack must not attach, just as a missing file or plain text must not.
    fs::create_directories(folder.path / "Folder.paq");
    EXPECT_FALSE(engine->Resource_AttachPack("Missing.paq", nullptr));
    EXPECT_FALSE(engine->Resource_AttachPack("Text.paq", nullptr));
    EXPECT_FALSE(engine->Resource_AttachPack("Folder.paq", nullptr));
}

TEST_F(Resources, FindFilesSearchesTheWorkingFolder)
{
    folder.Write("pix/b.PNG", "");
    folder.Write("pix/a.png", "");
    folder.Write("pix/c.txt", "");
    // The backslashed pattern matches b.PNG too, and the results come back in the order a.png,
    // b.PNG.
    std::vector<gfxFileEntry> found = engine->Resource_FindFiles("pix\\*.png");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "a.png");
    EXPECT_EQ(found[1].name, "b.PNG");
}

} // namespace
