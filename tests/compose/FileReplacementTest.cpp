#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "compose/FileReplacement.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder, removed afterwards.
class FileReplacements : public ::testing::Test {
public:
    fs::path folder;

    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("vornaly-replace-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    void TearDown() override { fs::remove_all(folder); }

    void Make(const std::string& name, const std::string& text, mode_t mode) const
    {
        std::ofstream(folder / name) << text;
        chmod((folder / name).c_str(), mode);
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(folder / name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    mode_t Mode(const std::string& name) const
    {
        struct stat info = {};
        stat((folder / name).c_str(), &info);
        return info.st_mode & 07777;
    }

    // The names in the folder, sorted, one string.
    std::string Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        std::string all;
        for (const std::string& name : names)
            all += name + " ";
        return all;
    }
};

} // namespace

// What is at the path before decides where the new file goes and with what permissions;
// a link stays a link and its file is the one replaced.
TEST_F(FileReplacements, AFileOrNothingIsReplacedAndALinkIsFollowed)
{
    struct Case {
        const char* what;
        std::function<void(const FileReplacements&)> before;
        // The file that ends up with the new text, and its permissions.
        const char* written;
        mode_t mode;
        const char* names;
    };
    const Case cases[] = {
        {"nothing", [](const FileReplacements&) {}, "out", 0644, "out "},
        {"a file of the owner's alone", [](const FileReplacements& f) { f.Make("out", "old", 0600); }, "out", 0600,
         "out "},
        {"a file others may write", [](const FileReplacements& f) { f.Make("out", "old", 0666); }, "out", 0666, "out "},
        {"a link to a file",
         [](const FileReplacements& f) {
             f.Make("file", "old", 0640);
             fs::create_symlink("file", f.folder / "out");
         },
         "file", 0640, "file out "},
        {"a link to a link to a file in a folder",
         [](const FileReplacements& f) {
             fs::create_directory(f.folder / "sub");
             f.Make("sub/file", "old", 0600);
             fs::create_symlink("sub/file", f.folder / "middle");
             fs::create_symlink(f.folder / "middle", f.folder / "out");
         },
         "sub/file", 0600, "middle out sub "},
        {"a link to nothing", [](const FileReplacements& f) { fs::create_symlink("new", f.folder / "out"); }, "new",
         0644, "new out "},
    };
    for (const Case& c : cases) {
        SetUp();
        c.before(*this);
        std::string error;
        ASSERT_TRUE(FileReplacement::Write((folder / "out").string(), "new", 3, error)) << c.what << ": " << error;
        EXPECT_EQ(Read(c.written), "new") << c.what;
        EXPECT_EQ(Mode(c.written), c.mode) << c.what;
        // No temporary file is left, and a link is still a link.
        EXPECT_EQ(Names(), c.names) << c.what;
        EXPECT_EQ(fs::is_symlink(folder / "out"), std::string(c.written) != "out") << c.what;
    }
}

// Folders, devices, pipes and links to them are never replaced: the write is refused
// with what is there, and it stays.
TEST_F(FileReplacements, AnythingButAFileIsRefusedAndKept)
{
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    fs::create_symlink("/dev/null", folder / "null");
    fs::create_symlink("loop", folder / "loop");
    struct Case {
        std::string path;
        const char* said;
    };
    const Case cases[] = {
        {"/dev/null", "it is a character device, not a regular file"},
        {(folder / "null").string(), "it is a link to a character device"},
        {(folder / "pipe").string(), "named pipe"},
        {(folder / "folder").string(), "folder"},
        {(folder / "loop").string(), std::strerror(ELOOP)},
    };
    for (const Case& c : cases) {
        std::string error;
        std::string target;
        EXPECT_FALSE(FileReplacement::Target(c.path, target, error)) << c.path;
        EXPECT_FALSE(FileReplacement::Write(c.path, "new", 3, error)) << c.path;
        EXPECT_NE(error.find("'" + c.path + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
    struct stat info = {};
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
    EXPECT_TRUE(fs::is_symlink(folder / "null"));
    EXPECT_TRUE(fs::is_empty(folder / "folder"));
    EXPECT_EQ(Names(), "folder loop null pipe ");
}

// A write that fails part way (a file size limit fails it as a full disk does) names
// the cause, and the file that was there is whole.
TEST_F(FileReplacements, AFailedWriteNamesTheCauseAndKeepsTheOldFile)
{
    Make("out.json", "{\"old\": true}\n", 0644);
    const std::string path = (folder / "out.json").string();
    const std::string big(1 << 16, 'x');
    rlimit before = {};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    std::string streamed;
    FileReplacement replacement;
    FILE* out = replacement.Open(path, error);
    bool opened = out != nullptr;
    bool failed = false;
    bool committed = true;
    if (out) {
        std::fputs(big.c_str(), out);
        failed = replacement.WriteFailed(streamed);
        committed = replacement.Commit(error);
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(opened) << error;
    EXPECT_TRUE(failed);
    EXPECT_EQ(streamed, "writing '" + path + "' failed: " + std::strerror(EFBIG));
    EXPECT_FALSE(committed);
    EXPECT_EQ(error, "writing '" + path + "' failed: " + std::strerror(EFBIG));
    EXPECT_EQ(Read("out.json"), "{\"old\": true}\n");
    EXPECT_EQ(Names(), "out.json ");
}

// Two outputs clash when they end at one file: one name written two ways, a link and
// its file, two hard links.
TEST_F(FileReplacements, SameFileSeesOneFileUnderTwoNames)
{
    Make("file", "text", 0644);
    fs::create_symlink("file", folder / "link");
    fs::create_hard_link(folder / "file", folder / "hard");
    fs::create_symlink("missing", folder / "dangling");
    const std::string f = folder.string();
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {f + "/file", f + "/file", true},
        {f + "/file", f + "/./file", true},
        {f + "/missing", f + "/../" + folder.filename().string() + "/missing", true},
        {f + "/file", f + "/link", true},
        {f + "/file", f + "/hard", true},
        {f + "/dangling", f + "/missing", true},
        {f + "/file", f + "/missing", false},
        {f + "/missing", f + "/other", false},
        {f + "/link", f + "/dangling", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileReplacement::SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
}
