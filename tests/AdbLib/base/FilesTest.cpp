/*
 * Checks the file helpers against the real file system: path splitting, directory creation,
 * whole-file reads and writes, links, removal and descriptor flags. Most tests work in a fresh
 * TempDir and confirm the result through a separate call, such as mode_of or fcntl. Tests that
 * expect exact permissions on new entries clear the umask first, because the system takes its bits
 * away from the requested mode.
 */
#include "CoreTestSupport.h"
#include "TestSupport.h"
#include "UniqueFd.h"
#include "base/adb_utils.h"
#include "base/file.h"
#include "base/sysdeps.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

using namespace bridge::base;

TEST(AdbFiles, PathsAreTakenApartAsPosixDoes)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/a/b/", "/a", "b"}, {"file", ".", "file"}, {"/", "/", "/"}, {"", ".", "."}, {"/a", "/", "a"}};
    for (const auto& [path, folder, name] : cases) {
        EXPECT_EQ(adb_dirname(path), folder) << path;
        EXPECT_EQ(adb_basename(path), name) << path;
    }
}

TEST(AdbFiles, MkdirsCreatesParentsFollowsLinksAndSaysWhyItCannot)
{
    const TempDir dir;
    const ScopedUmask umask(0);
    ASSERT_TRUE(mkdirs(dir / "x/y/z/"));
    EXPECT_EQ(mode_of(dir / "x/y/z"), 0775);

    ASSERT_EQ(symlink("x", (dir / "link").c_str()), 0);
    // The link itself does not count as a directory, yet mkdirs passes through it: `link/w` ends
    // up as `x/w`.
    EXPECT_FALSE(directory_exists(dir / "link"));
    EXPECT_TRUE(mkdirs(dir / "link/w"));
    EXPECT_TRUE(directory_exists(dir / "x/w"));

    WriteFile(dir / "file", "");
    EXPECT_FALSE(mkdirs(dir / "file/y"));
    EXPECT_EQ(errno, EEXIST);
}

TEST(AdbFiles, HomeComesFromTheEnvironmentThenThePasswordDatabase)
{
    const TempDir dir;
    const ScopedUmask umask(0);
    const ScopedEnv home("HOME", dir.Path());
    EXPECT_EQ(adb_get_android_dir_path(), dir / ".android");
    EXPECT_EQ(mode_of(dir / ".android"), 0750);

    const ScopedEnv no_home("HOME", std::nullopt);
    const passwd* entry = getpwuid(getuid());
    EXPECT_EQ(adb_get_homedir_path(), entry ? entry->pw_dir : "");
}

TEST(AdbFiles, WholeFilesGoThroughLinksOnlyOnRequest)
{
    const TempDir dir;
    // The zero bytes would cut the content short wherever it was handled as a C string.
    const std::string content = std::string(20000, '\0') + "end";
    ASSERT_TRUE(WriteStringToFile(content, dir / "file"));
    ASSERT_EQ(symlink("file", (dir / "link").c_str()), 0);

    std::string text = "stale";
    EXPECT_FALSE(WriteStringToFile("x", dir / "link", false));
    EXPECT_FALSE(ReadFileToString(dir / "link", &text, false));
    // A refused read still empties the string, so stale text cannot pass for content.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadFileToString(dir.Path(), &text));
    EXPECT_TRUE(ReadFileToString(dir / "link", &text, true));
    EXPECT_EQ(text, content);

    // The file already exists here, so a mode given only at its creation would have no effect.
    EXPECT_TRUE(WriteStringToFile("short", dir / "link", 0606, getuid(), getgid(), true));
    EXPECT_EQ(ReadFile(dir / "file"), "short");
    EXPECT_EQ(mode_of(dir / "file"), 0606);
}

TEST(AdbFiles, FileThatCannotBeWrittenWholeIsRemoved)
{
    const TempDir dir;
    bool written = true;
    int reason = 0;
    {
        const ScopedFileSizeLimit limit(4);
        written = WriteStringToFile("too long", dir / "file");
        // errno is copied inside the block because the limit's destructor makes system calls that
        // may change it. Eight bytes against a limit of four give EFBIG.
        reason = errno;
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, EFBIG);
    EXPECT_FALSE(PathExists(dir / "file"));
}

TEST(AdbFiles, OnlyFilesAndLinksAreRemoved)
{
    const TempDir dir;
    std::string error;
    EXPECT_TRUE(RemoveFileIfExists(dir / "missing", &error));
    EXPECT_FALSE(RemoveFileIfExists(dir.Path(), &error));
    EXPECT_EQ(error, "is not a regular or symbol link file");

    // Linux allows 4095 bytes in a link target, one less than PATH_MAX. Nothing exists under that
    // name, so the removal has to act on the link itself.
    const std::string target(4095, 'x');
    std::string read;
    ASSERT_EQ(symlink(target.c_str(), (dir / "link").c_str()), 0);
    EXPECT_TRUE(Readlink(dir / "link", &read));
    EXPECT_EQ(read, target);
    EXPECT_TRUE(RemoveFileIfExists(dir / "link"));
    EXPECT_FALSE(Readlink(dir / "link", &read));
    EXPECT_EQ(read, "");
    EXPECT_THAT(GetExecutablePath(), testing::EndsWith("/adb_core_tests"));
}

TEST(AdbFiles, OpenedFilesAreCloseOnExec)
{
    const TempDir dir;
    const ScopedUmask umask(0);
    const UniqueFd created(adb_creat((dir / "file").c_str(), 0640));
    const UniqueFd opened(adb_open((dir / "file").c_str(), O_RDONLY));
    EXPECT_EQ(mode_of(dir / "file"), 0640);
    EXPECT_EQ(fcntl(created.Get(), F_GETFD), FD_CLOEXEC);
    EXPECT_EQ(fcntl(opened.Get(), F_GETFD), FD_CLOEXEC);
}

TEST(AdbFiles, ClosedStandardInputIsTheNullDeviceEvenIfThereWasNone)
{
    const SocketPair pair;
    const ScopedRedirect input(STDIN_FILENO, pair.ours.Get());
    for (const bool had_input : {true, false}) {
        // Closing descriptor 0 makes it the lowest free number, which the next open in the process
        // receives.
        if (!had_input)
            close(STDIN_FILENO);
        close_stdin();
        std::string target;
        Readlink("/proc/self/fd/0", &target);
        EXPECT_EQ(target, "/dev/null");
        // FD_CLOEXEC must be unset, as standard input has to survive exec for children to inherit
        // it.
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFD), 0);
    }
}
