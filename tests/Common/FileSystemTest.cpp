#include "AppUtil.h"
#include "TestSupport.h"
#include "UniqueFd.h"
#include "filesystem/XFileSystem.h"
#include "filesystem/dir_utility.h"
#include "filesystem/file_utility.h"
#include "filesystem/path_utility.h"

#include <gmock/gmock.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace ku::filesystem;
using std::filesystem::create_symlink;
using testing::ElementsAre;
using testing::MatchesRegex;
using testing::UnorderedElementsAre;

namespace {

constexpr int kWrongParameter = 20100001;

// Unlike a lack of permission, this makes a folder unreadable for root too.
class SpareDescriptors {
public:
    explicit SpareDescriptors(int count)
    {
        getrlimit(RLIMIT_NOFILE, &m_previous);
        rlimit limit = m_previous;
        for (limit.rlim_cur = 0; count > 0; ++limit.rlim_cur)
            count -= fcntl(limit.rlim_cur, F_GETFD) < 0 ? 1 : 0;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~SpareDescriptors() { setrlimit(RLIMIT_NOFILE, &m_previous); }

private:
    rlimit m_previous{};
};

// Each entry as "path below `root`, type, size".
std::vector<std::string> Describe(const FileEnumList& entries, const std::string& root)
{
    std::vector<std::string> lines;
    for (const auto& entry : entries) {
        EXPECT_THAT(entry->path, testing::StartsWith(root));
        lines.push_back(entry->path.substr(root.size()) + " " + std::to_string(entry->type) + " " +
                        std::to_string(entry->size));
    }
    return lines;
}

// The product's temporary folder has a fixed name, so these tests take turns, and remove it when it is empty.
class TemporaryPaths : public testing::Test {
protected:
    TemporaryPaths() { flock(m_turn.Get(), LOCK_EX); }
    ~TemporaryPaths() override { rmdir("/tmp/Pendrel"); }

private:
    UniqueFd m_turn{open("/tmp", O_RDONLY | O_CLOEXEC)};
};

class Archives : public TemporaryPaths {
protected:
    TempDir m_dir;
    ScopedWorkingDirectory m_inside{m_dir.Path()};
};

} // namespace

TEST(PathText, SplitsIntoNameStemAndExtension)
{
    const struct {
        const char *path, *name, *stem, *extension;
    } cases[] = {
        {"/a/b.tar.gz", "b.tar.gz", "b.tar", "gz"}, {"/d.x/name", "name", "name", ""}, {"/x/", "", "", ""},
        {".profile", ".profile", "", "profile"},    {"a\\b", "a\\b", "a\\b", ""},      {nullptr, "", "", ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(path_utility::get_file_name(test.path), test.name);
        EXPECT_EQ(path_utility::get_file_main_name(test.path), test.stem);
        EXPECT_EQ(path_utility::get_file_ext(test.path), test.extension);
    }
}

TEST(PathText, GivesFoldersOrSaysThatThereIsNone)
{
    const struct {
        std::string (*function)(const char*);
        const char* path;
        const char* folder;
        int error;
    } cases[] = {
        {path_utility::get_path_dir, "/a/b", "/a/", 0},
        {path_utility::get_path_dir, "name", "", kWrongParameter},
        {path_utility::get_path_dir, nullptr, "", 0},
        {path_utility::get_path_root, "a/b/c", "a/", 0},
        {path_utility::get_upper_dir, "/a/b/", "/a/", 0},
        {path_utility::get_upper_dir, "/a/b", "/a/", 0},
        {path_utility::get_upper_dir, "/", "", kWrongParameter},
        {path_utility::get_upper_dir, "", "", 0},
    };
    for (const auto& test : cases) {
        errno = 0;
        EXPECT_EQ(test.function(test.path), test.folder);
        EXPECT_EQ(errno, test.error);
    }
    EXPECT_EQ(path_utility::get_current_exe_dir(), "");
}

TEST(PathText, JoinsAfterDroppingOneTrailingSeparator)
{
    for (const char* base : {"a", "a/", "a\\"})
        EXPECT_EQ(path_utility::combine(base, "b", "/"), "a/b");
    EXPECT_EQ(path_utility::combine("", "b", "/"), "b");
    EXPECT_EQ(path_utility::combine("/", "b", "/"), "/b");
    EXPECT_EQ(path_utility::combine("a//", "/b", "/"), "a///b");
}

TEST(Files, AreToldFromFoldersAndOtherThings)
{
    const TempDir dir;
    const ScopedWorkingDirectory restore(".");
    ASSERT_TRUE(dir_utility::set_current_working_directory(dir.Path().c_str()));
    EXPECT_EQ(dir_utility::get_current_working_directory(), std::filesystem::canonical(dir.Path()).string());
    EXPECT_TRUE(dir_utility::is_empty_directory("."));
    WriteFile(dir / ".file", "12345");
    EXPECT_FALSE(dir_utility::is_empty_directory("."));
    EXPECT_FALSE(dir_utility::is_empty_directory("missing"));
    create_symlink(".file", "link");

    EXPECT_TRUE(file_utility::is_file_exist("link"));
    EXPECT_EQ(file_utility::get_filesize("link"), 5);
    EXPECT_FALSE(file_utility::is_file_exist("."));
    EXPECT_GE(file_utility::get_filesize("."), 0);
    EXPECT_FALSE(dir_utility::is_dir("link"));
    EXPECT_TRUE(dir_utility::is_dir(UniqueFd(open(".", O_RDONLY | O_CLOEXEC)).Get()));
    for (const char* other : {"missing", "/dev/null", ""}) {
        EXPECT_FALSE(file_utility::is_file(other));
        EXPECT_EQ(file_utility::get_filesize(other), -1);
    }
}

TEST(MakeDirTree, CreatesWhatIsMissingAndStopsAtAFile)
{
    const TempDir dir;
    EXPECT_EQ(dir_utility::make_dir_tree((dir / "a//b/c/").c_str(), 0700), 0);
    EXPECT_EQ(std::filesystem::status(dir / "a/b").permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(dir_utility::make_dir_tree((dir / "a/b/c").c_str(), 0700), 0);
    EXPECT_FALSE(dir_utility::delete_dir((dir / "a/b").c_str()));
    EXPECT_TRUE(dir_utility::delete_dir((dir / "a/b/c").c_str()));

    WriteFile(dir / "file", "");
    EXPECT_EQ(dir_utility::make_dir_tree((dir / "file/x").c_str(), 0700), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir_utility::make_dir((dir / "missing/x").c_str(), 0700), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(MakeDirTree, TakesAtMost259Characters)
{
    const TempDir dir;
    const ScopedWorkingDirectory inside(dir.Path());
    const std::string longest = std::string(200, 'a') + "/" + std::string(58, 'b');

    EXPECT_EQ(dir_utility::make_dir_tree((longest + "b").c_str(), 0777), -1);
    EXPECT_EQ(errno, kWrongParameter);
    EXPECT_TRUE(std::filesystem::is_empty("."));
    EXPECT_EQ(dir_utility::make_dir_tree(longest.c_str(), 0777), 0);
}

TEST(DeleteDirTree, RemovesLinksAndNeverWhatTheyPointTo)
{
    const TempDir dir;
    WriteFile(dir / "keep/photo", "x");
    WriteFile(dir / "tree/a/b/file", "x");
    create_symlink(dir / "keep", dir / "tree/a/link");
    create_symlink(dir / "keep", dir / "link");

    EXPECT_TRUE(dir_utility::delete_dir_tree((dir / "tree").c_str()));
    EXPECT_TRUE(dir_utility::delete_dir_tree((dir / "link/").c_str()));
    EXPECT_FALSE(dir_utility::delete_dir_tree((dir / "keep/photo").c_str()));
    EXPECT_EQ(errno, kWrongParameter);

    EXPECT_FALSE(PathExists(dir / "tree"));
    EXPECT_FALSE(PathExists(dir / "link"));
    EXPECT_THAT(ListFiles(dir.Path()), ElementsAre("keep/photo"));
}

TEST(DeleteDirTree, GoesOnPastWhatStaysAndThenFails)
{
    const TempDir dir;
    for (const char* name : {"tree/a", "tree/m/stays", "tree/z"})
        WriteFile(dir / name, "x");
    {
        const SpareDescriptors one(1);
        EXPECT_FALSE(dir_utility::delete_dir_tree((dir / "tree").c_str()));
    }
    EXPECT_THAT(ListFiles(dir.Path()), ElementsAre("tree/m/stays"));
}

TEST(Walk, ReportsTheKindsAskedForDownToTheDepthAskedFor)
{
    const TempDir dir;
    WriteFile(dir / "a.txt", "0123456789");
    WriteFile(dir / "s/b.txt", "01234");
    create_symlink("nowhere", dir / "broken");
    create_symlink("loop", dir / "loop");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

    const struct {
        EnumType flags;
        int maxDepth;
        std::vector<std::string> entries;
        long long bytes;
    } cases[] = {
        {EnumType_All, 128, {"a.txt 1 10", "s 2 0", "s/b.txt 1 5"}, 15},
        {EnumType_All, 1, {"a.txt 1 10", "s 2 0"}, 10},
        {EnumType_File, 2, {"a.txt 1 10", "s/b.txt 1 5"}, 15},
        {EnumType_Folder, 128, {"s 2 0"}, 0},
    };
    for (const auto& test : cases) {
        FileEnumList entries;
        long long total = 100;
        EXPECT_TRUE(CXFileSystem::RecurseEnumFilePathEx(test.flags, dir / "", 1, test.maxDepth, entries, &total));
        EXPECT_THAT(Describe(entries, dir / ""), testing::UnorderedElementsAreArray(test.entries));
        EXPECT_EQ(total, 100 + test.bytes);
    }
}

TEST(Walk, FollowsALinkUpTheTreeUntilTheDepthLimit)
{
    const TempDir dir;
    create_symlink(".", dir / "up");
    FileEnumList entries;
    EXPECT_TRUE(CXFileSystem::RecurseEnumFilePathEx(EnumType_All, dir.Path(), 1, 128, entries, nullptr));
    ASSERT_EQ(entries.size(), 128U);
    EXPECT_EQ(entries.front()->path, dir / "up");
}

TEST(Walk, GivesUpOnLinksThatDoubleItAtEveryLevel)
{
    const TempDir dir;
    create_symlink(".", dir / "left");
    create_symlink(".", dir / "right");
    FileEnumList entries;
    EXPECT_FALSE(CXFileSystem::RecurseEnumFilePathEx(EnumType_File, dir.Path(), 1, 128, entries, nullptr));
}

TEST(Walk, FailsAtAnUnreadableFolderAndKeepsWhatItFound)
{
    const TempDir dir;
    WriteFile(dir / "s/b.txt", "x");
    FileEnumList entries;
    // With descriptors to spare first: UBSan needs a pipe to check a type that it meets for the first time.
    ASSERT_TRUE(CXFileSystem::RecurseEnumFilePathEx(EnumType_All, dir.Path(), 1, 128, entries, nullptr));
    entries.clear();

    bool whole = true;
    {
        const SpareDescriptors one(1);
        whole = CXFileSystem::RecurseEnumFilePathEx(EnumType_All, dir.Path(), 1, 128, entries, nullptr);
    }
    EXPECT_FALSE(whole);
    EXPECT_FALSE(CXFileSystem::RecurseEnumFilePathEx(EnumType_All, dir / "missing", 1, 128, entries, nullptr));
    EXPECT_THAT(Describe(entries, dir.Path()), ElementsAre("/s 2 0"));
}

TEST_F(TemporaryPaths, HaveRandomNames)
{
    const std::string file = path_utility::get_tmp_file();
    EXPECT_THAT(file, MatchesRegex("/tmp/Pendrel/[0-9A-F]{12}4[0-9a-f]{3}[0-9A-F]{16}"));
    EXPECT_EQ(ReadFile(file), "");
    const std::string folder = path_utility::get_tmpdata_dir();
    EXPECT_THAT(folder, MatchesRegex("/tmp/Pendrel/[0-9A-Fa-f]{32}/"));
    EXPECT_EQ(unlink(file.c_str()), 0);
    EXPECT_EQ(rmdir(folder.c_str()), 0);

    const std::string name = CXFileSystem::GetTmpFile();
    EXPECT_THAT(name, MatchesRegex("/tmp/Pendrel/[0-9A-F]{32}"));
    EXPECT_FALSE(PathExists(name));
    EXPECT_EQ(rmdir(CXFileSystem::GetTmpDir().c_str()), 0);
}

TEST_F(Archives, RoundTripUnderNamesThatLookLikeSwitchesOrCommands)
{
    WriteFile(m_dir / "-sdel/-y", "dash");
    WriteFile(m_dir / "-sdel/@list", "at");
    WriteFile(m_dir / "-sdel/sub/$(a) b", "shell");

    ASSERT_EQ(CAppUtil::Zip("-sdel", "@a.zip"), 1);
    EXPECT_THAT(ReadFile("@a.zip"), testing::StartsWith("PK"));
    ASSERT_EQ(CAppUtil::UnZip("@a.zip", "-out", ""), 1);
    EXPECT_THAT(ListFiles(m_dir / "-out"), UnorderedElementsAre("-y", "@list", "sub/$(a) b"));

    for (const std::string entry : {"-y", "@list", "sub/$(a) b"}) {
        EXPECT_EQ(CAppUtil::UnZipOneFile("@a.zip", entry, "one", ""), 1);
        EXPECT_EQ(ReadFile("one"), ReadFile("-sdel/" + entry));
    }
    EXPECT_THROW(CAppUtil::UnZipOneFile("@a.zip", "sub", "one", ""), std::filesystem::filesystem_error);
    EXPECT_EQ(ReadFile("one"), "shell");
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left behind";
}

TEST_F(Archives, TakeNoFolderNameForAPattern)
{
    for (const char* name : {"a*/.hidden", "a*/sub/one", "ab/private"})
        WriteFile(m_dir / name, "x");

    ASSERT_EQ(CAppUtil::Zip("a*", "a.zip"), 1);
    ASSERT_EQ(CAppUtil::UnZip("a.zip", "out?", ""), 1);
    EXPECT_THAT(ListFiles(m_dir / "out?"), ElementsAre(".hidden", "sub/one"));
    EXPECT_EQ(CAppUtil::UnZip("a.zip", "out*", ""), 0);
    EXPECT_FALSE(PathExists("outa"));
}

TEST_F(Archives, GiveTheFirstEntryForAnEmptyNameAndNothingFromOutside)
{
    WriteFile(m_dir / "in/only", "content");
    ASSERT_EQ(CAppUtil::Zip("in", "a.zip"), 1);

    EXPECT_EQ(CAppUtil::UnZipOneFile("a.zip", "missing", "out", ""), 0);
    EXPECT_EQ(CAppUtil::UnZipOneFile("a.zip", "../../.." + m_dir / "in/only", "out", ""), 0);
    EXPECT_FALSE(PathExists("out"));
    EXPECT_EQ(CAppUtil::UnZipOneFile("a.zip", "", "out", ""), 1);
    EXPECT_EQ(ReadFile("out"), "content");
    EXPECT_THROW(CAppUtil::UnZipOneFile("a.zip", "only", "no/folder", ""), std::filesystem::filesystem_error);
}

TEST_F(Archives, FailWhenTheArchiverDoesOrIsMissing)
{
    WriteFile(m_dir / "in/file", "new");
    WriteFile(m_dir / "out/file", "precious");
    ASSERT_EQ(CAppUtil::Zip("in", "a.zip"), 1);

    EXPECT_EQ(CAppUtil::UnZip("a.zip", "out", ""), 0);
    EXPECT_EQ(ReadFile("out/file"), "precious");
    EXPECT_EQ(CAppUtil::UnZip("in/file", "other", ""), 0);
    EXPECT_EQ(CAppUtil::UnZipOneFile("missing.zip", "file", "one", ""), 0);
    EXPECT_EQ(CAppUtil::Zip("missing", "b.zip"), 0);
    EXPECT_EQ(CAppUtil::Zip("in", "in/file/b.zip"), 0);

    const ScopedEnv path("PATH", m_dir.Path());
    EXPECT_EQ(CAppUtil::Zip("in", "b.zip"), 0);
}
