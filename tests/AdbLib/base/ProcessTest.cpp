/*
 * Checks child processes, fatal errors, threads and the status line printer by what reaches the
 * other end of a socket, a terminal or a capture. output_of gives the child one end of a socket
 * pair and reads the other until it closes; print_on_terminal does the same for the printer with a
 * pseudo-terminal ten columns wide. Tests that alter signals or standard streams restore them, as
 * these belong to the whole process.
 */
#include "BridgeTest.h"
#include "CoreTestSupport.h"
#include "base/child_process.h"
#include "base/fatal.h"
#include "base/line_printer.h"
#include "base/sysdeps.h"

#include <gmock/gmock.h>

#include <csignal>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>

namespace {

// All that the child writes to its standard output and standard error.
std::string output_of(ChildCommand command)
{
    SocketPair pair;
    command.stdout_fd = command.stderr_fd = pair.theirs.Get();
    EXPECT_TRUE(start_child(command));
    // While this process held a copy of the child's end, the read below would never see end of
    // file.
    pair.theirs.Reset();
    return read_to_end(pair.ours.Get());
}

ChildCommand command_of(const std::vector<std::string>& words)
{
    ChildCommand command;
    command.program = words.front();
    command.arguments = words;
    return command;
}

std::string print_on_terminal(const std::optional<std::string>& term)
{
    int ends[2];
    termios raw{};
    // Raw mode keeps the terminal from turning each \n into \r\n, so the bytes arrive as printed.
    cfmakeraw(&raw);
    const winsize size = {24, 10, 0, 0};
    EXPECT_EQ(openpty(&ends[0], &ends[1], nullptr, &raw, &size), 0);
    const UniqueFd screen(ends[0]);
    {
        const UniqueFd terminal(ends[1]);
        const ScopedEnv kind("TERM", term);
        const ScopedRedirect input(STDIN_FILENO, terminal.Get());
        const ScopedRedirect output(STDOUT_FILENO, terminal.Get());
        LinePrinter printer;
        printer.Print("abcdefghijkl", LinePrinter::kStatus);
        printer.Print("long warning", LinePrinter::kWarning);
        printer.KeepInfoLine();
        printer.Print("done", LinePrinter::kStatus);
        printer.KeepInfoLine();
        printer.KeepInfoLine();
    }
    // The terminal end and its copies on the standard streams are closed by now, so the read
    // drains what is buffered and then fails, which read_bytes takes as the end.
    return read_to_end(screen.Get());
}

} // namespace

TEST(ChildProcess, GetsItsStreamsAndNoOtherDescriptorAndLeavesNoZombie)
{
    SocketPair input;
    write_all(input.ours.Get(), "fed\n");
    input.ours.Reset();
    // dup2 leaves close-on-exec unset, so the child would list 50 if start_child let it through.
    const UniqueFd inheritable(dup2(input.theirs.Get(), 50));

    // Descriptor 3 is the one with which ls reads the folder.
    ChildCommand command = command_of({"sh", "-c", "cat; echo \"$0\"; exec ls /proc/self/fd", "a b;$c"});
    command.stdin_fd = input.theirs.Get();
    EXPECT_EQ(output_of(command), "fed\na b;$c\n0\n1\n2\n3\n");

    // ECHILD means that no child is left, not even one waiting to be reaped.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ChildProcess, StartsWithOrdinarySignalsWhateverTheHostDoesWithItsOwn)
{
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const auto handler = std::signal(SIGCHLD, SIG_IGN);

    // Bit 12 is SIGPIPE; the upper half holds signals that belong to the system library.
    EXPECT_THAT(output_of(command_of({"grep", "^Sig[BI]", "/proc/self/status"})),
                testing::MatchesRegex("SigBlk:\t0{16}\nSigIgn:\t.{9}0001000\n"));

    std::signal(SIGCHLD, handler);
    // The call also reads the current mask back into `blocked`, which shows whether start_child
    // left it as it was.
    pthread_sigmask(SIG_SETMASK, &previous, &blocked);
    EXPECT_TRUE(sigismember(&blocked, SIGWINCH));
    EXPECT_FALSE(sigismember(&blocked, SIGTERM));
}

TEST(ChildProcess, MissingProgramIsReportedOnTheChildsStandardError)
{
    ChildCommand command = command_of({"/nowhere/program"});
    command.exec_failure_prefix = "failed: ";
    EXPECT_EQ(output_of(command), "failed: 2\n");
}

TEST(Fatal, ReportsAndUnwindsInsteadOfEndingTheProcess)
{
    const Printed printed = CapturePrinted([] {
        EXPECT_THROW(fatal("%s", std::string(2000, 'x').c_str()), FatalError);
        errno = ENOENT;
        EXPECT_THROW(fatal_errno("no %d", 7), FatalError);
    });
    EXPECT_EQ(printed.err, "error: " + std::string(1023, 'x') + "\nerror: no 7: No such file or directory\n");
}

TEST(AdbThread, TakesAShortenedNameAndContainsAnException)
{
    char name[32] = {};
    const auto body = [](void* out) {
        // Linux limits a thread name to 15 characters and the terminator, so these 20 become 15.
        adb_thread_setname("0123456789abcdefghij");
        pthread_getname_np(pthread_self(), static_cast<char*>(out), sizeof name);
        // An exception that escaped the thread would end the process through std::terminate.
        throw FatalError("stays here");
    };
    pthread_t thread;
    ASSERT_TRUE(adb_thread_create(body, name, &thread));
    pthread_join(thread, nullptr);
    EXPECT_STREQ(name, "0123456789abcde");
}

TEST(LinePrinter, RewritesTheStatusLineOnlyOnACapableTerminal)
{
    const std::string plain = "abcdefghijkl\nlong warning\ndone\n";
    // The 12 letters shrink to nine columns. The warning ends its own line, so the KeepInfoLine
    // after it adds nothing; after `done` the first call adds the newline and the second nothing.
    EXPECT_EQ(print_on_terminal("xterm"), "\rabc...jkl\x1b[K\rlong warning\n\rdone\x1b[K\n");
    EXPECT_EQ(print_on_terminal("dumb"), plain);
    EXPECT_EQ(print_on_terminal(std::nullopt), plain);

    const ScopedEnv kind("TERM", "xterm");
    EXPECT_EQ(CapturePrinted([] { LinePrinter().Print("to a file", LinePrinter::kStatus); }).out, "to a file\n");
}

TEST(LinePrinter, ElidesTheMiddleWhereThereIsRoomForTheDots)
{
    EXPECT_EQ(ElideMiddle("abcdefg", 10), "abcdefg");
    // Eight letters are shortened although ten columns would hold them; three from each end and
    // the dots take nine.
    EXPECT_EQ(ElideMiddle("abcdefgh", 10), "abc...fgh");
    EXPECT_EQ(ElideMiddle("a", 3), "...");
    EXPECT_EQ(ElideMiddle("abcdefg", 2), "abcdefg");
}
