#include "commands/shell.h"

#include "AdbLib.h"
#include "CommandTest.h"
#include "commands/terminal.h"
#include "protocol/adb_io.h"

#include <atomic>
#include <csignal>
#include <future>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>

using namespace std::string_literals;
using testing::EndsWith;
using testing::HasSubstr;

namespace {

using Shell = CommandTest;
using ShellWire = WireTest;

std::string Output(const std::string& line)
{
    std::string output;
    ExecuteADBCommand(line, output);
    return output;
}

bool IsBlocked(int signal)
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

/// A pseudo-terminal of 24 rows and 80 columns on standard input.
class Terminal {
public:
    Terminal() { Resize(24, 80); }

    void Type(const std::string& keys) const { EXPECT_TRUE(WriteFdExactly(m_master.Get(), keys)); }

    void Resize(unsigned short rows, unsigned short columns) const
    {
        const winsize size{rows, columns, 0, 0};
        EXPECT_EQ(ioctl(m_master.Get(), TIOCSWINSZ, &size), 0);
    }

    bool IsRaw() const
    {
        termios attributes{};
        EXPECT_EQ(tcgetattr(m_slave.Get(), &attributes), 0);
        return (attributes.c_lflag & (ICANON | ECHO)) == 0;
    }

private:
    static int OpenSlave(int master)
    {
        char name[64] = {};
        unlockpt(master);
        ptsname_r(master, name, sizeof name);
        return open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }

    UniqueFd m_master{posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)};
    UniqueFd m_slave{OpenSlave(m_master.Get())};
    ScopedStdin m_input{m_slave.Get()};
};

/// A shell on a thread of its own, whose device the test plays.
class RunningShell {
public:
    explicit RunningShell(const std::string& type)
    {
        int ends[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        m_ours.Reset(ends[0]);
        m_device.Reset(ends[1]);
        m_status = std::async(std::launch::async, [type, connection = ends[0]]() mutable {
            std::string output;
            return RemoteShellNew(&connection, true, type, '~', "", output, nullptr);
        });
    }

    void Expect(const std::string& bytes) const { PeerConnection(m_device.Get()).Expect(bytes); }

    /// Ends the device's stream, and gives the command's status.
    int End()
    {
        shutdown(m_device.Get(), SHUT_WR);
        return m_status.get();
    }

private:
    UniqueFd m_ours;
    std::future<int> m_status;
    UniqueFd m_device; // Closed first, so that a test that fails does not wait for the shell for ever.
};

std::string InitialWindowPacket()
{
    return "\x05\x0a\0\0\0"s + "24x80,0x0\0"s;
}

TEST_F(Shell, ProtocolKeepsTheStreamsApartAndCarriesTheExitCode)
{
    const Outcome outcome = Execute("shell 'echo out; echo err >&2; exit 255'", "before,");
    EXPECT_EQ(outcome.status, -1);
    EXPECT_EQ(outcome.output, "before,out\n");
    EXPECT_THAT(outcome.out, EndsWith("\nout\n"));
    EXPECT_EQ(outcome.err, "err\n");
}

TEST_F(Shell, DeviceWithoutTheProtocolSendsOnePlainStream)
{
    bridge.AddDevice({kSerial, "device", ""});
    const Outcome outcome = Execute("shell 'echo out; echo err >&2; exit 3'");
    EXPECT_EQ(LastRequest(), "shell:echo out; echo err >&2; exit 3");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "out\nerr\n");
    EXPECT_EQ(Execute("shell -T ls").err, "error: device only supports allocating a pty\n");
}

TEST_F(Shell, OptionsShapeTheRequest)
{
    const std::pair<const char*, const char*> cases[] = {
        {"shell echo $HOME * `id` '$(id)'", "shell,v2,raw:echo $HOME * `id` $(id)"},
        {"shell", "shell,v2,raw:"},
        {"shell -t true", "shell,v2,raw:true"},
        {"shell -tt true", "shell,v2,pty:true"},
        {"shell -t -t -T true -t", "shell,v2,raw:true -t"},
        {"shell -xe! true", "shell:true"},
        {"shell -e none -- -x", "shell,v2,raw:-x"},
    };
    for (const auto& [line, request] : cases) {
        Execute(line);
        EXPECT_EQ(LastRequest(), request) << line;
    }
    EXPECT_THAT(Execute("shell -t true").err, HasSubstr("Remote PTY will not be allocated"));

    const ScopedEnv terminal("TERM", "vt100");
    Execute("shell true");
    EXPECT_EQ(LastRequest(), "shell,v2,TERM=vt100,raw:true");
}

TEST_F(Shell, WrongOptionsOpenNoShell)
{
    const std::pair<const char*, const char*> cases[] = {
        {"shell -e ab ls", "error: -e requires a single-character argument or 'none'\n"},
        {"shell -e", "adb shell: option requires an argument -- 'e'\n"},
        {"shell -tz ls", "adb shell: invalid option -- 'z'\n"},
        {"shell -x -T ls", "error: -x only supports allocating a pty\n"},
    };
    for (const auto& [line, message] : cases) {
        const Outcome outcome = Execute(line);
        EXPECT_EQ(outcome.status, 1) << line;
        EXPECT_EQ(outcome.err, message);
        EXPECT_EQ(LastRequest(), "host:features") << line;
    }
}

TEST_F(Shell, RefusedShellAppendsTheReason)
{
    bridge.Refuse("shell,", "closed");
    EXPECT_EQ(Output("shell ls"), "error: closed\n");
}

TEST_F(Shell, StandardInputIsForwardedUpToItsEnd)
{
    const std::string echoLines = "shell 'while read line; do echo got $line; done'";
    Pipe pipe;
    const ScopedStdin input(pipe.reader.Get());
    ASSERT_TRUE(WriteFdExactly(pipe.writer.Get(), "one\n~.\n"));
    pipe.writer.Reset();
    EXPECT_EQ(Output(echoLines), "got one\ngot ~.\n");
    EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK, 0);

    WriteFile("lines", "from a file\n");
    const ScopedStdin file(OpenToRead("lines").Get());
    EXPECT_EQ(Output(echoLines), "got from a file\n");
}

TEST_F(Shell, InputThatIsClosedOrGivenUpCountsAsEnded)
{
    {
        const ScopedStdin closed(-1);
        EXPECT_EQ(Output("shell 'read line; echo done $line'"), "done\n");
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFD), -1);
    }
    const Pipe silent;
    const ScopedStdin input(silent.reader.Get());
    EXPECT_EQ(Output("shell -n 'read line; echo done $line'"), "done\n");
}

TEST_F(Shell, AThousandCommandsOnSilentInputLeaveNoThreadOrDescriptor)
{
    const Pipe silent;
    const ScopedStdin input(silent.reader.Get());
    const auto runMany = [](int first) {
        for (int i = first; i < first + 250; ++i)
            ASSERT_EQ(Output("shell echo " + std::to_string(i)), std::to_string(i) + "\n");
    };
    Output("shell true"); // A sanitizer starts a thread of its own along with our first.
    const std::size_t threads = CountThreads();
    const std::size_t descriptors = CountDescriptors();

    CapturePrinted([&] {
        const std::future<void> callers[] = {std::async(std::launch::async, runMany, 0),
                                             std::async(std::launch::async, runMany, 250),
                                             std::async(std::launch::async, runMany, 500)};
        runMany(750);
    });
    EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= threads; }));
    EXPECT_EQ(CountDescriptors(), descriptors);
}

TEST_F(Shell, WindowSignalIsTakenOnlyFromAHostThatDoesNotHandleIt)
{
    Output("shell true");
    struct sigaction action {};
    sigaction(SIGWINCH, nullptr, &action);
    EXPECT_NE(action.sa_handler, SIG_DFL);
    EXPECT_EQ(action.sa_flags & SA_RESTART, 0);
    EXPECT_TRUE(IsBlocked(SIGWINCH));

    static std::atomic<bool> s_handled;
    s_handled = false;
    std::signal(SIGWINCH, [](int) { s_handled = true; });
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    Output("shell true");
    std::raise(SIGWINCH);
    EXPECT_TRUE(s_handled);
    std::signal(SIGWINCH, SIG_DFL);
}

TEST_F(Shell, TerminalStaysRawUntilTheLastOfTwoShellsEnds)
{
    const Terminal terminal;
    RunningShell first("pty");
    first.Expect(InitialWindowPacket());
    EXPECT_TRUE(terminal.IsRaw());
    RunningShell second("pty");
    second.Expect(InitialWindowPacket());
    terminal.Type("keys that both compete for");

    EXPECT_EQ(first.End(), 0);
    EXPECT_TRUE(terminal.IsRaw());
    EXPECT_EQ(second.End(), 0);
    EXPECT_FALSE(terminal.IsRaw());
}

TEST_F(Shell, BackgroundJobIsNotStoppedAndLeavesItsTerminalAlone)
{
    const Terminal terminal;
    const auto succeedsInChild = [](const std::function<bool()>& body) {
        const pid_t child = fork();
        if (child == 0)
            _exit(body() ? 0 : 1);
        int status = 0;
        waitpid(child, &status, WUNTRACED);
        if (!WIFSTOPPED(status))
            return status == 0;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return false;
    };
    const auto job = [&] {
        return setpgid(0, 0) == 0 && Output("shell 'read line; echo done'") == "done\n" &&
               Output("shell -t echo done") == "done\r\n" && Execute("exec-in true").status == -1 && !terminal.IsRaw();
    };
    std::fflush(nullptr);
    EXPECT_TRUE(succeedsInChild(
        [&] { return setsid() > 0 && ioctl(STDIN_FILENO, TIOCSCTTY, 0) == 0 && succeedsInChild(job); }));
}

TEST_F(ShellWire, InteractiveShellSendsKeysAndWindowSizesUntilTheEscapeSequence)
{
    const Terminal terminal;
    ThenShellProtocolIsOffered();
    peer.ThenService("shell,v2,pty:", [&](PeerConnection& device) {
        device.Expect(InitialWindowPacket());
        EXPECT_TRUE(terminal.IsRaw());

        mask_signal(SIG_BLOCK, SIGWINCH); // Or the peer's own thread might be the one to get it.
        terminal.Resize(50, 132);
        kill(getpid(), SIGWINCH);
        device.Expect("\x05\x0b\0\0\0"s + "50x132,0x0\0"s);

        terminal.Type("~x~.\r~~.\n~.never");
        for (const std::string keys : {"~x", "~", ".", "\r", "~", ".", "\n"})
            device.Expect("\0"s + static_cast<char>(keys.size()) + "\0\0\0"s + keys);
        device.ExpectEnd();
    });

    const Outcome outcome = Execute("shell");
    peer.Finish();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "\r\n[ disconnected ]\r\n");
    EXPECT_FALSE(terminal.IsRaw());
}

TEST_F(ShellWire, EscapeCharacterCanBeChosenOrSwitchedOff)
{
    const Terminal terminal;
    const auto typeOnceRaw = [&](const std::string& keys) {
        EXPECT_TRUE(WaitUntil([&] { return terminal.IsRaw(); }));
        terminal.Type(keys);
    };

    ThenShellProtocolIsOffered();
    peer.ThenService("shell:", [&](PeerConnection& device) {
        typeOnceRaw("~.\r!.");
        EXPECT_EQ(device.ReadToEnd(), "~.\r");
    });
    EXPECT_THAT(Execute("shell -x -e !").err, HasSubstr("disconnected"));

    ThenShellProtocolIsOffered();
    peer.ThenService("shell:", [&](PeerConnection& device) {
        typeOnceRaw("~.");
        device.Expect("~.");
    });
    EXPECT_EQ(Execute("shell -x -e none").err, "");
    peer.Finish();
}

TEST_F(ShellWire, CommandOnATerminalLeavesItCooked)
{
    const Terminal terminal;
    ThenShellProtocolIsOffered();
    peer.ThenService("shell,v2,raw:ls", [&](PeerConnection& device) {
        device.Expect(InitialWindowPacket());
        EXPECT_FALSE(terminal.IsRaw());
    });
    EXPECT_EQ(Execute("shell ls").status, 0);
    peer.Finish();
}

TEST_F(ShellWire, BrokenPacketsFailTheCommand)
{
    const std::string hi = "\x01\x02\0\0\0hi"s;
    const std::pair<std::string, int> cases[] = {
        {hi, 0},
        {"\x09\x01\0\0\0?"s + hi + "\x03\x01\0\0\0\x07"s, 7},
        {hi + "\x03\0\0\0\0"s, 1},
        {hi + "\x01\x02", 1},
        {hi + "\x01\xff\xff\xff\xffmore", 1},
    };
    for (const auto& [bytes, status] : cases) {
        ThenShellProtocolIsOffered();
        peer.ThenService("shell,v2,raw:ls", [stream = bytes](PeerConnection& device) {
            device.Expect("\x04\0\0\0\0"s);
            device.Send(stream);
        });
        const Outcome outcome = Execute("shell ls");
        EXPECT_EQ(outcome.status, status) << testing::PrintToString(bytes);
        EXPECT_EQ(outcome.output, "hi");
    }
}

TEST_F(Shell, CommandEndsWhileItsForwarderIsStuckSending)
{
    const ScopedStdin endless(OpenToRead("/dev/zero").Get());
    RunningShell shell("raw");
    shell.Expect("\0"s); // One packet of input is more than the socket holds.
    EXPECT_EQ(shell.End(), 0);
}

TEST_F(Shell, InputlessCommandWaitsForItsDevice)
{
    auto command = std::async(std::launch::async, Execute, "-s LATE uninstall app", "");
    EXPECT_TRUE(WaitUntil([&] { return LastRequest() == "host-serial:LATE:wait-for-any-device"; }));
    bridge.AddDevice({"LATE"});
    const Outcome outcome = command.get();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "- waiting for device -\n");
    EXPECT_EQ(outcome.output, "Success\n");
}

TEST_F(Shell, InputlessCommandGivesUpOnADeviceThatStaysAwayOrKeepsRefusing)
{
    bridge.Refuse("shell", "closed", 1000000);
    for (const char* serial : {"ABSENT", kSerial}) {
        const Outcome outcome = Observe([&](std::string& output) {
            return send_shell_command(TransportType_Any, serial, "true", false, output,
                                      &DEFAULT_STANDARD_STREAMS_CALLBACK, std::chrono::milliseconds(200));
        });
        EXPECT_EQ(outcome.status, 1) << serial;
        EXPECT_THAT(outcome.err, EndsWith("- waiting for device -\nerror: timed out waiting for the device\n"));
        EXPECT_EQ(outcome.output, "");
    }
}

} // namespace
