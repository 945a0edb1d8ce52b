/*
 * Tests resource lookup through the engine that EngineInFolder provides. Each test first writes
 * files into the working folder, zips folders into packs with the cmake tool, or adds links. Only
 * then does it ask the engine, through Resource_Load and Resource_FindFiles. The fixture's helpers
 * compare what the engine returns with the bytes on disk. The cases cover the lookup order of
 * packs and folder, refused names and archives, and which directory entries a picture search
 * lists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "tests/kit/EngineInFolder.h"

// Files in packs and in the working folder, found through the real engine.

namespace fs = std::filesystem;

namespace {

// Adds to EngineInFolder helpers that build packs and read results back; folder and engine come
// from the base.
class Resources : public EngineInFolder {
protected:
    // Zips a folder of the working folder into a pack and removes the folder.
    void MakePack(const std::string& pack, const std::string& dir)
    {
        // Both paths are relative, so the pack's entries start at the folder's own name, for
        // example res1/art/font.fnt.
        std::string command = "cmake -E tar cf " + pack + " --format=zip " + dir;
        ASSERT_EQ(std::system(command.c_str()), 0);
        // With the folder gone, later loads can find these files only in the pack, unless the test
        // writes them again.
        fs::remove_all(folder.path / dir);
    }

    std::string Load(const char* name)
    {
        // Seeded with a non-zero value, so the check below proves that a failed load writes 0 into
        // size rather than leaving it alone.
        uint32_t size = 12345;
        void* data = engine->Resource_Load(name, &size);
        if (!data) {
            EXPECT_EQ(size, 0u);
            // A marker that no test file holds, so a missing resource can be told apart from an
            // empty one, which returns "".
            return "<none>";
        }
        // Copies exactly the reported size, since the data need not end in a zero, before the
        // engine's buffer is handed back with Resource_Free.
        std::string bytes(static_cast<const char*>(data), size);
        engine->Resource_Free(data);
        return bytes;
    }

    std::string FileBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Every file the picture search returns must load under "pix\name", both as bytes
    // and as a texture of the picture's size; the names found are returned.
    std::vector<std::string> SearchAndLoadPictures()
    {
        // Starts true, so the expectation proves that a successful search clears the flag.
        bool failed = true;
        std::vector<gfxFileEntry> found = engine->Resource_FindFiles("pix\\*.png", &failed);
        EXPECT_FALSE(failed);
        std::vector<std::string> names;
        for (const gfxFileEntry& entry : found) {
            names.push_back(entry.name);
            // Directories are listed by name but never loaded, since they have no bytes to
            // compare.
            if (entry.isDirectory)
                continue;
            std::string path = "pix\\" + entry.name;
            // The engine's backslashed name must give the same bytes as the file the search saw,
            // even for names holding a backslash or a colon.
            EXPECT_EQ(Load(path.c_str()), FileBytes(folder.path / "pix" / entry.name)) << entry.name;
            HTEXTURE texture = engine->Texture_Load(path.c_str(), 0, false);
            EXPECT_NE(texture, 0u) << entry.name;
            EXPECT_EQ(engine->Texture_GetWidth(texture, true), 3) << entry.name;
            engine->Texture_Free(texture);
        }
        return names;
    }

    // RGBA pixels for the 3 x 2 pictures these tests write: 3 * 2 * 4 = 24 bytes, each 200.
    const std::vector<uint8_t> picture = std::vector<uint8_t>(3 * 2 * 4, 200);
};

TEST_F(Resources, BackslashedNameIsFoundInPackBeforeWorkingFolder)
{
    // One name in two packs and in the folder: the pack attached first wins over the second, and
    // both win over the loose file.
    folder.Write("res1/art/font.fnt", "from the first pack");
    MakePack("First.paq", "res1");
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
    // Forward slashes reach the same file as backslashes.
    EXPECT_EQ(Load("res1/art/loose.txt"), "loose");
}

TEST_F(Resources, MissingOrUnsafeNameGivesNull)
{
    folder.Write("inside.txt", "x");
    EXPECT_EQ(Load("inside.txt"), "x");
    // Each of these must give null, and Load also checks that the size came back as 0.
    EXPECT_EQ(Load("nothing\\here.txt"), "<none>");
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
    // A directory whose name ends in .paq must not be taken for an archive.
    fs::create_directories(folder.path / "Folder.paq");
    EXPECT_FALSE(engine->Resource_AttachPack("Missing.paq", nullptr));
    EXPECT_FALSE(engine->Resource_AttachPack("Text.paq", nullptr));
    EXPECT_FALSE(engine->Resource_AttachPack("Folder.paq", nullptr));
}

TEST_F(Resources, FindFilesSearchesTheWorkingFolder)
{
    // The pattern ignores case, since b.PNG is found, and the results come sorted by name: a.png
    // before b.PNG.
    folder.Write("pix/b.PNG", "");
    folder.Write("pix/a.png", "");
    folder.Write("pix/c.txt", "");
    std::vector<gfxFileEntry> found = engine->Resource_FindFiles("pix\\*.png");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "a.png");
    EXPECT_EQ(found[1].name, "b.PNG");
}

TEST_F(Resources, PicturesUnderAnyNameTheSearchReturnsLoad)
{
    folder.WritePng("pix/plain.png", 3, 2, picture);
    // A backslash and a colon are ordinary characters in file names here, although the backslash
    // is the engine's own separator.
    folder.WritePng("pix/back\\slash.png", 3, 2, picture);
    folder.WritePng("pix/co:lon.png", 3, 2, picture);
    folder.WritePng("elsewhere/real.png", 3, 2, picture);
    // An absolute and a relative link to one picture outside pix; each is listed under its own
    // name.
    fs::create_symlink(folder.path / "elsewhere/real.png", folder.path / "pix/linked.png");
    fs::create_symlink("../elsewhere/real.png", folder.path / "pix/relative.png");

    // Sorted by name; elsewhere/real.png itself is not under pix, so it is not listed.
    std::vector<std::string> expected = {"back\\slash.png", "co:lon.png", "linked.png", "plain.png", "relative.png"};
    EXPECT_EQ(SearchAndLoadPictures(), expected);
}

TEST_F(Resources, PicturesInALinkedPixFolderLoad)
{
    folder.WritePng("elsewhere/a.png", 3, 2, picture);
    folder.WritePng("elsewhere/b.png", 3, 2, picture);
    // Here pix itself is a link to a directory.
    fs::create_directory_symlink(folder.path / "elsewhere", folder.path / "pix");
    EXPECT_EQ(SearchAndLoadPictures(), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(Resources, WhatCannotBeReadAsAFileIsNotReturned)
{
    folder.WritePng("pix/good.png", 3, 2, picture);
    // A dangling link, a named pipe and a directory all match *.png; of these, only the directory
    // is listed, and the helper does not load it.
    fs::create_symlink(folder.path / "nowhere.png", folder.path / "pix/broken.png");
    ASSERT_EQ(mkfifo((folder.path / "pix/pipe.png").c_str(), 0600), 0);
    fs::create_directories(folder.path / "pix/folder.png");
    EXPECT_EQ(SearchAndLoadPictures(), (std::vector<std::string>{"folder.png", "good.png"}));
}

// A pix that is there but cannot be listed fails the search, reported, without an
// exception; one that is not there at all is an empty search.
TEST_F(Resources, AFolderThatCannotBeListedFailsTheSearch)
{
    // One way to set up pix, and whether the search must then report failure.
    struct Case {
        const char* what;
        void (*make)(const fs::path& folder);
        bool fails;
    };
    const Case cases[] = {
        {"no pix", [](const fs::path&) {}, false},
        {"pix a file", [](const fs::path& f) { std::ofstream(f / "pix") << "not a folder"; }, true},
        {"pix a broken link", [](const fs::path& f) { fs::create_directory_symlink(f / "gone", f / "pix"); }, true},
        {"pix a link to itself", [](const fs::path& f) { fs::create_directory_symlink(f / "pix", f / "pix"); }, true},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left; fs::remove deletes a file, an empty folder or a link
        // itself, without following it.
        fs::remove(folder.path / "pix");
        c.make(folder.path);
        // Starts at the opposite of the expected flag, so the search must write it in either case.
        bool failed = !c.fails;
        std::vector<gfxFileEntry> found;
        EXPECT_NO_THROW(found = engine->Resource_FindFiles("pix\\*.png", &failed)) << c.what;
        EXPECT_EQ(failed, c.fails) << c.what;
        EXPECT_TRUE(found.empty()) << c.what;
    }
}

} // namespace
