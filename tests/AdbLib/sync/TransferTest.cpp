#include "CoreTestSupport.h"
#include "SyncTestSupport.h"
#include "UniqueFd.h"
#include "sync/file_sync_client.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace fs = std::filesystem;
using testing::_;
using testing::AllOf;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

namespace {

constexpr time_t kTime = 1500000000;

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

class SyncTransfer : public BridgeTest {
protected:
    static SyncOutcome Push(const std::vector<const char*>& sources, const char* destination)
    {
        return RunSync([&] { return do_sync_push(sources, destination, kSerial); });
    }

    static SyncOutcome Pull(const std::vector<const char*>& sources, const char* destination, bool attributes = false)
    {
        return RunSync([&] { return do_sync_pull(sources, destination, attributes, kSerial, nullptr); });
    }

    static SyncOutcome Sync(bool listOnly)
    {
        return RunSync([&] { return do_sync_sync("tree", "/system", listOnly, kSerial); });
    }

    /// Without root's right to every file, which only the calling thread loses.
    SyncOutcome Unprivileged(const std::function<bool()>& operation) const
    {
        constexpr uid_t kNobody = 65534;
        fs::permissions(local.Path(), fs::perms::all);
        return RunSync([&] {
            const uid_t before = setfsuid(kNobody);
            const bool ok = operation();
            setfsuid(before);
            return ok;
        });
    }

    void SetUp() override { umask(022); }
};

TEST_F(SyncTransfer, FilesOfEverySizeSurviveTheRoundTrip)
{
    for (const std::size_t size : {0, 1, 65535, 65536, 65537, 5000000}) {
        SCOPED_TRACE(size);
        const std::string content = Pattern(size);
        WriteFile("a, b", content, 0750, kTime);

        EXPECT_THAT(Push({"a, b"}, "/sdcard"), Succeeds(HasSubstr("a, b: 1 file pushed.")));
        EXPECT_TRUE(ReadFile(OnDevice("/sdcard/a, b")) == content);
        EXPECT_EQ(StatusOf(OnDevice("/sdcard/a, b")).st_mode, 0100750u);
        EXPECT_EQ(StatusOf(OnDevice("/sdcard/a, b")).st_mtime, kTime);

        EXPECT_THAT(Pull({"/sdcard/a, b"}, "back"), Succeeds(HasSubstr("/sdcard/a, b: 1 file pulled.")));
        EXPECT_TRUE(ReadFile("back") == content);
        EXPECT_THAT(ListFiles("."), ElementsAre("a, b", "back"));
    }
}

TEST_F(SyncTransfer, ALargeFileIsNeverHeldInMemory)
{
    constexpr long kKilobytes = 128 * 1024;
    const auto peak = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    WriteFile("large", "");
    fs::resize_file("large", kKilobytes * 1024);

    const long before = peak();
    EXPECT_THAT(Push({"large"}, "/sdcard"), Succeeds(_));
    EXPECT_THAT(Pull({"/sdcard/large"}, "back"), Succeeds(_));
    EXPECT_LT(peak() - before, kKilobytes / 4);
    EXPECT_EQ(fs::file_size("back"), fs::file_size("large"));
}

TEST_F(SyncTransfer, ProgressLinesStayOutOfTheTransfersOfAHostWithoutStandardStreams)
{
    const std::string content = Pattern(200000);
    WriteFile("photo", content);
    // With standard input open the socket would become standard output, and without it the local file would.
    for (const bool hasInput : {true, false}) {
        // Long enough for the lines to overflow the stream's buffer.
        const std::string name(2 * BUFSIZ, 'n');
        bool copied = false;
        {
            const SocketPair spare;
            const ScopedRedirect input(STDIN_FILENO, spare.ours.Get());
            const ScopedRedirect output(STDOUT_FILENO, spare.ours.Get());
            close(STDOUT_FILENO);
            if (!hasInput)
                close(STDIN_FILENO);
            copied = do_sync_push({"photo"}, "/sdcard", kSerial) &&
                     do_sync_pull({"/sdcard/photo", "/sdcard/photo"}, ".", false, kSerial, name.c_str());
        }
        EXPECT_TRUE(copied) << hasInput;
        EXPECT_TRUE(ReadFile("photo") == content) << hasInput;
    }
}

TEST_F(SyncTransfer, AFileThatIsLongerThanItsSizeSaysArrivesWhole)
{
    // The kernel gives this file the size 0, and it lists a good 20 lines for each of these mappings.
    std::vector<void*> pages(400);
    for (std::size_t i = 0; i < pages.size(); ++i)
        pages[i] = mmap(nullptr, 1, i % 2 ? PROT_READ : PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_THAT(Push({"/proc/self/smaps"}, "/sdcard/maps"), Succeeds(_));
    EXPECT_GT(fs::file_size(OnDevice("/sdcard/maps")), 2 * 65536u);
    for (void* page : pages)
        munmap(page, 1);
}

TEST_F(SyncTransfer, ProgressIsShownForEachChunkAndTotalsOnlyForSeveralSources)
{
    WriteFile(OnDevice("/sdcard/big"), Pattern(100000));
    WriteFile(OnDevice("/sdcard/small"), "abc");
    const std::string rate = R"( [0-9]+\.[0-9] MB/s \(100000 bytes in [0-9]+\.[0-9]{3}s\))";

    EXPECT_THAT(RunSync([] { return do_sync_pull({"/sdcard/big"}, ".", false, kSerial, "pulling it"); }),
                Succeeds(MatchesRegex("\\[ 65%] pulling it\n\\[100%] pulling it\n/sdcard/big: 1 file pulled\\." + rate +
                                      "\n")));
    EXPECT_THAT(Pull({"/sdcard/big", "/sdcard/small"}, "."),
                Succeeds(ContainsRegex("\n2 files pulled\\. .* \\(100003 bytes")));
    EXPECT_THAT(Pull({"/sdcard"}, "."),
                Succeeds(StartsWith("pull: building file list...\n[ 65%] /sdcard/big: 65%\n[ 99%] /sdcard/big: 100%\n"
                                    "[100%] /sdcard/small: 100%\n/sdcard/: 2 files pulled. ")));
}

TEST_F(SyncTransfer, AFolderIsPushedWithItsLinksButWithoutEmptyFoldersAndFifos)
{
    WriteFile("tree/a", "1");
    WriteFile("tree/sub/deep/b", "2");
    fs::create_directory("tree/empty");
    fs::create_symlink("a", "tree/link");
    ASSERT_EQ(mkfifo("tree/fifo", 0644), 0);

    EXPECT_THAT(Push({"tree"}, "/sdcard"), Succeeds(HasSubstr("\ntree/: 3 files pushed. 2 files skipped. ")));
    EXPECT_THAT(Push({"tree/"}, "/sdcard/new"), Succeeds(_));
    EXPECT_THAT(ListFiles(OnDevice("/sdcard")),
                ElementsAre("new/a", "new/link", "new/sub/deep/b", "tree/a", "tree/link", "tree/sub/deep/b"));
    EXPECT_EQ(fs::read_symlink(OnDevice("/sdcard/tree/link")), "a");
    EXPECT_FALSE(PathExists(OnDevice("/sdcard/tree/empty")));
    EXPECT_THAT(Push({"tree/fifo"}, "/sdcard"),
                Succeeds("adb: warning: skipping special file 'tree/fifo' (mode = 0o10644)\n"));
}

TEST_F(SyncTransfer, AFolderIsPulledThroughItsLinksAndWithItsEmptyFolders)
{
    WriteFile(OnDevice("/sdcard/tree/a"), "1");
    WriteFile(OnDevice("/sdcard/other/b"), "2");
    fs::create_directory(OnDevice("/sdcard/tree/empty"));
    fs::create_symlink("a", OnDevice("/sdcard/tree/to-file"));
    fs::create_symlink("../other", OnDevice("/sdcard/tree/to-folder"));
    ASSERT_EQ(mkfifo(OnDevice("/sdcard/tree/fifo").c_str(), 0644), 0);
    const std::string warning = "adb: warning: skipping special file '/sdcard/tree/fifo' (mode = 0o10644)\n";

    EXPECT_THAT(Pull({"/sdcard/tree"}, "."),
                Succeeds(AllOf(HasSubstr(warning), HasSubstr("\n/sdcard/tree/: 3 files pulled. 1 file skipped. "))));
    EXPECT_THAT(Pull({"/sdcard/tree/to-folder"}, "new"), Succeeds(_));
    EXPECT_THAT(Pull({"/sdcard/tree/fifo"}, "."), Succeeds(warning));
    EXPECT_THAT(ListFiles("."), ElementsAre("new/b", "tree/a", "tree/to-file", "tree/to-folder/b"));
    EXPECT_EQ(ReadFile("tree/to-file"), "1");
    EXPECT_TRUE(fs::is_directory("tree/empty"));
}

TEST_F(SyncTransfer, APullThroughLinksThatLoopEndsAndBringsTheRest)
{
    WriteFile(OnDevice("/sdcard/loop/f"), "1");
    WriteFile(OnDevice("/sdcard/beside/g"), "2");
    fs::create_symlink(".", OnDevice("/sdcard/loop/a"));
    fs::create_symlink(".", OnDevice("/sdcard/loop/b"));
    fs::create_symlink("../beside", OnDevice("/sdcard/loop/o"));

    const SyncOutcome outcome = Pull({"/sdcard/loop"}, ".");

    // The folder itself, and the 256 links that one walk enters, each of which holds one file.
    const std::vector<std::string> requests = bridge.SyncRequests();
    EXPECT_EQ(
        std::count_if(requests.begin(), requests.end(), [](auto& request) { return request.rfind("LIST ", 0) == 0; }),
        257);
    const std::vector<std::string> files = ListFiles(".");
    EXPECT_EQ(files.size(), 257u);
    EXPECT_THAT(files, testing::IsSupersetOf({"loop/f", "loop/o/g"}));
    EXPECT_EQ(ReadFile("loop/o/g"), "2");

    EXPECT_THAT(outcome, Fails(HasSubstr("\n/sdcard/loop/: 257 files pulled. ")));
    const std::regex refusal("adb: error: cannot follow link '/sdcard/loop/([ab]/)*[abo]': Too many levels of symbolic "
                             "links");
    std::set<std::string> refused;
    std::istringstream lines(outcome.lines);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("adb: error: ", 0) == 0) {
            EXPECT_TRUE(std::regex_match(line, refusal)) << line;
            EXPECT_TRUE(refused.insert(line).second) << line;
        }
    }
    EXPECT_FALSE(refused.empty());
}

TEST_F(SyncTransfer, AttributesArePulledOnRequestAndWithinTheUmask)
{
    WriteFile(OnDevice("/sdcard/tree/a"), "1", 0777, kTime);
    const ScopedUmask mask(027);

    EXPECT_THAT(Pull({"/sdcard/tree/a"}, "plain"), Succeeds(_));
    EXPECT_EQ(StatusOf("plain").st_mode, 0100640u);
    EXPECT_GT(StatusOf("plain").st_mtime, kTime);

    EXPECT_THAT(Pull({"/sdcard/tree/a", "/sdcard/tree"}, ".", true), Succeeds(_));
    for (const char* path : {"a", "tree/a"}) {
        EXPECT_EQ(StatusOf(path).st_mode, 0100750u) << path;
        EXPECT_EQ(StatusOf(path).st_mtime, kTime) << path;
    }
    EXPECT_EQ(StatusOf("tree").st_mode, 040750u);
}

TEST_F(SyncTransfer, UnfitDestinationsAreRefused)
{
    WriteFile("tree/a", "local");
    WriteFile("file", "local");
    WriteFile(OnDevice("/sdcard/file"), "remote");
    const std::pair<SyncOutcome, std::string> cases[] = {
        {Push({"file", "tree"}, "/sdcard/new"), "target '/sdcard/new' is not a directory"},
        {Push({"tree"}, "/sdcard/file"), "target '/sdcard/file' is not a directory"},
        {Pull({"/sdcard/file", "/sdcard"}, "file"), "target 'file' is not a directory"},
        {Pull({"/sdcard"}, "file"), "target 'file' is not a directory"},
        {Pull({"/sdcard/file"}, "file/"), "failed to access 'file/': Not a directory"},
        {Pull({"/sdcard/file", "/sdcard"}, "new"), "failed to access 'new': No such file or directory"},
        {Pull({"/sdcard/file"}, "new/x"), "cannot create file/directory 'new/x': No such file or directory"},
        {RunSync([] { return do_sync_ls("/", "absent"); }), "connect failed: device not found"},
    };
    for (const auto& [outcome, error] : cases)
        EXPECT_THAT(outcome, Fails("adb: error: " + error + '\n'));

    WriteFile("tree/sdcard", "local");
    EXPECT_THAT(Pull({"/sdcard"}, "tree"), Fails(HasSubstr("failed to create directory 'tree/sdcard/': ")));
    EXPECT_THAT(ListFiles("."), ElementsAre("file", "tree/a", "tree/sdcard"));
    EXPECT_THAT(ListFiles(OnDevice("/")), ElementsAre("sdcard/file"));
    EXPECT_EQ(ReadFile("file") + ReadFile(OnDevice("/sdcard/file")), "localremote");
}

TEST_F(SyncTransfer, ASourceThatFailsDoesNotStopTheOthers)
{
    WriteFile("refused", Pattern(20000000));
    WriteFile("good", "1");
    fs::create_directory(OnDevice("/sdcard/refused"));
    EXPECT_THAT(Push({"missing", "refused", "good"}, "/sdcard"),
                Fails(AllOf(StartsWith("adb: error: cannot stat 'missing': No such file or directory\n"),
                            HasSubstr("refused: 0 files pushed. "), HasSubstr("good: 1 file pushed. "))));

    WriteFile(OnDevice("/sdcard/blocked"), "2");
    fs::create_symlink("nowhere", OnDevice("/sdcard/dangling"));
    fs::create_directories("out/blocked");
    EXPECT_THAT(Pull({"/missing", "/sdcard/blocked", "/sdcard/dangling", "/sdcard/good"}, "out"),
                Fails(StartsWith("adb: error: remote object '/missing' does not exist\n"
                                 "adb: error: cannot create 'out/blocked': Is a directory\n")));
    EXPECT_THAT(ListFiles("out"), ElementsAre("good"));
}

TEST_F(SyncTransfer, WhatCannotBeReadFailsThePushButTheRestIsSent)
{
    struct Case {
        const char* locked;
        mode_t mode;
        const char* error;
    };
    const Case cases[] = {
        {"tree/folder", 0, "cannot read directory 'tree/folder/'"},
        {"tree/folder", 0444, "cannot stat 'tree/folder/small'"},
        {"tree/folder/small", 0, "failed to read all of 'tree/folder/small'"},
        {"tree/large", 0, "failed to read all of 'tree/large'"},
    };
    WriteFile("tree/folder/small", "1");
    WriteFile("tree/folder/z/last", "2");
    WriteFile("tree/other/fine", "3");
    WriteFile("tree/large", Pattern(70000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        fs::remove_all(OnDevice("/sdcard/tree"));
        WriteFile(OnDevice("/sdcard/tree/large"), "the device's own");
        chmod(c.locked, c.mode);
        const SyncOutcome outcome = Unprivileged([] { return do_sync_push({"tree"}, "/sdcard", kSerial); });
        chmod(c.locked, 0755);

        EXPECT_THAT(outcome, Fails(HasSubstr(std::string("adb: error: ") + c.error + ": Permission denied\n")));
        EXPECT_TRUE(PathExists(OnDevice("/sdcard/tree/other/fine")));
        EXPECT_EQ(PathExists(OnDevice("/sdcard/tree/folder/z/last")), c.locked != std::string("tree/folder"));
    }
    EXPECT_EQ(ReadFile(OnDevice("/sdcard/tree/large")), "the device's own");
}

TEST_F(SyncTransfer, AFullDiskLeavesTheEarlierFileAsItWas)
{
    WriteFile(OnDevice("/sdcard/photo"), Pattern(300000));
    WriteFile("photo", "the only copy");
    const SyncOutcome outcome = RunSync([] {
        const ScopedFileSizeLimit limit(100000);
        return do_sync_pull({"/sdcard/photo"}, ".", false, kSerial, nullptr);
    });

    EXPECT_THAT(outcome, Fails(HasSubstr("adb: error: cannot write './photo': File too large\n")));
    EXPECT_EQ(ReadFile("photo"), "the only copy");
    EXPECT_THAT(ListFiles("."), ElementsAre("photo"));
}

TEST_F(SyncTransfer, APullReplacesALinkButWritesIntoAFifo)
{
    WriteFile(OnDevice("/sdcard/a"), "new");
    WriteFile("target", "old");
    fs::create_symlink("target", "link");
    EXPECT_THAT(Pull({"/sdcard/a"}, "link"), Succeeds(_));
    EXPECT_EQ(ReadFile("link") + ReadFile("target"), "newold");

    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const UniqueFd reader(open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_THAT(Pull({"/sdcard/a"}, "fifo", true), Succeeds(_));
    char received[8] = {};
    EXPECT_EQ(read(reader.Get(), received, sizeof received - 1), 3);
    EXPECT_STREQ(received, "new");
    EXPECT_EQ(StatusOf("fifo").st_mode, 010600u);
}

TEST_F(SyncTransfer, SyncSendsOnlyWhatDiffersInSizeOrTime)
{
    for (const char* name : {"tree/same", "tree/resized", "tree/touched"})
        WriteFile(name, "old", 0644, kTime);
    fs::create_symlink("same", "tree/link");
    EXPECT_THAT(Sync(false), Succeeds(HasSubstr("tree/: 4 files pushed. ")));

    WriteFile("tree/same", "new", 0644, kTime);
    WriteFile("tree/resized", "newer", 0644, kTime);
    WriteFile("tree/touched", "new", 0644, kTime - 1);
    EXPECT_THAT(Sync(true), Succeeds(AllOf(HasSubstr("would push: tree/resized -> /system/resized\n"),
                                           HasSubstr("would push: tree/touched -> /system/touched\n"),
                                           HasSubstr("tree/: 0 files pushed. 2 files skipped.\n"))));
    EXPECT_EQ(ReadFile(OnDevice("/system/resized")), "old");

    EXPECT_THAT(Sync(false), Succeeds(HasSubstr("tree/: 2 files pushed. 2 files skipped. ")));
    EXPECT_EQ(ReadFile(OnDevice("/system/same")), "old");
    EXPECT_EQ(ReadFile(OnDevice("/system/resized")) + ReadFile(OnDevice("/system/touched")), "newernew");
}

TEST_F(SyncTransfer, SyncKeepsRequestsAndRepliesPairedInALongList)
{
    for (int i = 0; i < 1500; ++i) {
        const std::string name = std::to_string(i);
        WriteFile("tree/" + name, "", 0644, kTime + i);
        if (i != 700)
            WriteFile(OnDevice("/system/" + name), "", 0644, kTime + i);
    }
    EXPECT_THAT(Sync(true),
                Succeeds("would push: tree/700 -> /system/700\ntree/: 0 files pushed. 1499 files skipped.\n"));
}

} // namespace
