/*
 * Tests the free-name helpers against a private temporary folder. NumberedName builds each
 * candidate name, MakeUnderFreeName walks those candidates and calls a writer until one succeeds,
 * and WriteNewFile is the writer that must not replace anything. The fixture's Write joins the two
 * with a .png extension. Touch and Text plant and read back files, so each case checks both the
 * returned path and that existing files kept their contents.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FreeName.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder of its own for each test.
class FreeName : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vornaly_free_XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place and creates the directory, so the string's buffer
        // must be writable; if it fails, the test stops before folder is set.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    void Touch(const std::string& name, const std::string& text = "kept") { std::ofstream(folder / name) << text; }
    std::string Text(const std::string& name)
    {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The error text from WriteNewFile is dropped here; callers judge only the returned path and
    // errno.
    std::string Write(const std::string& stem, char separator, int maxTries, const std::string& bytes)
    {
        std::string error;
        return MakeUnderFreeName(folder.string(), stem, separator, ".png", maxTries, [&](const std::string& path) {
            return WriteNewFile(path, bytes.data(), bytes.size(), error);
        });
    }

    fs::path folder;
};

} // namespace

TEST_F(FreeName, NumbersFollowTheStemFromTwoOn)
{
    // Count 1 gives the bare stem; the separator and number appear only from 2 on, so 12 with '_'
    // gives VN1-X_12.png.
    EXPECT_EQ(NumberedName("a", '-', 1, ".png"), "a.png");
    EXPECT_EQ(NumberedName("a", '-', 2, ".png"), "a-2.png");
    EXPECT_EQ(NumberedName("VN1-X", '_', 12, ".png"), "VN1-X_12.png");
}

TEST_F(FreeName, TheFirstNameNoFileHasIsTakenAndNoFileIsReplaced)
{
    struct Case {
        std::vector<std::string> taken;
        std::string written;
    };
    const Case cases[] = {
        {{}, "p.png"},
        {{"p.png"}, "p-2.png"},
        {{"p.png", "p-2.png", "p-3.png"}, "p-4.png"},
        // A gap is filled: the names are tried in order.
        {{"p.png", "p-3.png"}, "p-2.png"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so files left by the previous case do not take
        // names.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : c.taken)
            Touch(name);
        EXPECT_EQ(Write("p", '-', 10, "new"), (folder / c.written).string());
        EXPECT_EQ(Text(c.written), "new");
        for (const std::string& name : c.taken)
            EXPECT_EQ(Text(name), "kept") << name;
    }
}

TEST_F(FreeName, ADanglingLinkTakesItsNameAndStays)
{
    // The link points at a file that never exists; the case checks that the write neither follows
    // it to create nowhere nor replaces the link.
    fs::create_symlink(folder / "nowhere", folder / "p.png");
    EXPECT_EQ(Write("p", '-', 10, "new"), (folder / "p-2.png").string());
    EXPECT_TRUE(fs::is_symlink(folder / "p.png"));
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

TEST_F(FreeName, EveryNameTakenOrAnotherFailureEndsWithoutAFile)
{
    Touch("p.png");
    Touch("p-2.png");
    // With maxTries 2, only p.png and p-2.png are tried and both exist, so the result is empty,
    // errno stays EEXIST, and p-3.png is never made.
    EXPECT_EQ(Write("p", '-', 2, "new"), "");
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(fs::exists(folder / "p-3.png"));

    // A failure for another reason than a taken name is not retried under the next.
    int tries = 0;
    const std::string made = MakeUnderFreeName(folder.string(), "q", '-', ".png", 10, [&](const std::string&) {
        ++tries;
        errno = EACCES;
        return false;
    });
    EXPECT_EQ(made, "");
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(tries, 1);
}

TEST_F(FreeName, AWriteIntoAFolderThatIsNotThereSaysWhyAndLeavesNothing)
{
    std::string error;
    const std::string path = (folder / "missing" / "p.png").string();
    // The message must name the path and carry the system's text for ENOENT.
    EXPECT_FALSE(WriteNewFile(path, "x", 1, error));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}
