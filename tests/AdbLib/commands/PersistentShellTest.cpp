#include "AdbLib.h"
#include "CommandTest.h"
#include "commands/shell.h"

#include <sys/socket.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class PersistentShell : public CommandTest {
protected:
    ~PersistentShell() override { UniqueFd(shellFd > 0 ? shellFd : -1).Reset(); }

    Printed Enter(const std::string& line)
    {
        std::string output;
        Printed printed = CapturePrinted([&] { ExecuteADBCommandNew(&shellFd, line, output); });
        EXPECT_EQ(output, "");
        return printed;
    }

    /// Puts a connection into `shellFd` and gives its other end.
    UniqueFd Connect()
    {
        int ends[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends), 0);
        shellFd = ends[0];
        return UniqueFd(ends[1]);
    }

    int shellFd = 0;
};

std::string Arrived(const UniqueFd& connection)
{
    char bytes[8192];
    return {bytes, static_cast<std::size_t>(std::max<ssize_t>(read(connection.Get(), bytes, sizeof bytes), 0))};
}

TEST_F(PersistentShell, KeepsItsStateFromLineToLine)
{
    Enter("-s PHONE1 shell");
    ASSERT_GT(shellFd, 0);
    EXPECT_THAT(bridge.Requests(), ElementsAre("host:transport:PHONE1", "shell:"));

    Enter("kept=value\n");
    Enter("am $kept 'two words'\n");
    ASSERT_TRUE(WaitUntil([&] { return !RanOnDevice().empty(); }));
    EXPECT_THAT(RanOnDevice(), ElementsAre(Words{"am", "value", "two words"}));
}

TEST_F(PersistentShell, LinesAreRetypedWordByWord)
{
    const std::string longWord(5000, 'w');
    const std::pair<std::string, std::string> cases[] = {
        {"ls   -l\nignored\n", "ls -l\n"},
        {"-s PHONE1 -d ls", "-d ls"},
        {"sleep 5&\n", "sleep 5 &\n"},
        {"echo 'a b' '' c\n", "echo \"a b\" \"\" c\n"},
        {"ls '照片 1'\n", "ls \"照片 1\"\n"},
        {"K  \n", "K  \n"},
        {"Key ''\n", "K  \n"},
        {"~. \r.~ \r~x.\n", "~. \r.~ \r~x.\n"},
        {longWord, longWord},
        {"1 2 3 4 5 6 7 8 9 &\n", "1 2 3 4 5 6 7 8 9 &\n"},
        {"1 2 3 4 5 6 7 8 9 10 &\n", ""},
        {"\n", ""},
        {"a | b\n", ""},
        {"-sX ls\n", ""},
    };
    const UniqueFd device = Connect();
    for (const auto& [line, sent] : cases) {
        Enter(line);
        EXPECT_EQ(Arrived(device), sent) << line;
    }
}

TEST_F(PersistentShell, EscapeSequenceDropsTheLineButNotTheConnection)
{
    const UniqueFd device = Connect();
    EXPECT_EQ(Enter("ls\r~.").err, "\n* disconnect *\n");
    EXPECT_EQ(Enter("ls\r~~.\n").err, "\n* disconnect *\n");
    Enter("pwd\n");
    EXPECT_EQ(Arrived(device), "pwd\n");
}

TEST_F(PersistentShell, NewShellClosesTheOldOneEvenIfItFails)
{
    const UniqueFd device = Connect();
    EXPECT_EQ(Enter("-s ABSENT shell").err, "");
    EXPECT_EQ(shellFd, -1);
    char byte = 0;
    EXPECT_EQ(read(device.Get(), &byte, 1), 0);
}

TEST_F(PersistentShell, DescriptorZeroIsNeverAConnection)
{
    const UniqueFd device = Connect();
    const UniqueFd hostInput(std::exchange(shellFd, 0));
    const ScopedStdin input(hostInput.Get());
    Enter("ls\n");
    EXPECT_EQ(Arrived(device), "");

    const ScopedStdin closed(-1);
    std::string output;
    ExecuteADBCommandNew(&shellFd, "shell", output);
    EXPECT_GT(shellFd, 0);
}

TEST_F(PersistentShell, ShellCommandVariantOpensFirstAndReadsOnTheNextCall)
{
    const auto call = [&](const std::string& command) {
        return Observe([&](std::string& output) {
            return adb_shellnew(&shellFd, {"shell", command}, output, kSerial);
        });
    };
    const Outcome opened = call("echo first; exit 3");
    EXPECT_EQ(opened.status, 0);
    EXPECT_EQ(opened.output, "");

    const Outcome served = call("echo second");
    EXPECT_EQ(served.status, 3);
    EXPECT_EQ(served.output, "first\n");
    EXPECT_THAT(served.out, HasSubstr("first\n"));
}

} // namespace
