#include "commands/input_forwarder.h"

#include "Guarded.h"
#include "base/stringprintf.h"
#include "base/sysdeps.h"
#include "commands/streams.h"
#include "commands/terminal.h"
#include "protocol/adb_io.h"

#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {

constexpr size_t kRawPieceSize = 8192;

/// Another reader may take the input between our poll and our read, and a read that then blocked could not be stopped.
/// So a terminal or a pipe is opened anew, non-blocking: setting that flag on a duplicate would set it for the host.
UniqueFd open_standard_input()
{
    if (!stdin_is_usable())
        return {};

    struct stat status {};
    if (unix_isatty(STDIN_FILENO) || (fstat(STDIN_FILENO, &status) == 0 && S_ISFIFO(status.st_mode))) {
        if (UniqueFd reopened{adb_open("/proc/self/fd/0", O_RDONLY | O_NONBLOCK | O_NOCTTY)})
            return reopened;
    }
    return UniqueFd(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

/// Fails with EAGAIN where a read would wait.
ssize_t read_what_is_there(int fd, char* buffer, size_t size)
{
    if (fd < 0)
        return 0;
    if (fcntl(fd, F_GETFL) & O_NONBLOCK)
        return unix_read_interruptible(fd, buffer, size);

    // An input that could not be opened anew is at least safe from our own other forwarders.
    static std::mutex s_reading;
    const std::unique_lock reading(s_reading, std::try_to_lock);
    pollfd input{fd, POLLIN, 0};
    if (reading && adb_poll(&input, 1, 0) > 0)
        return unix_read_interruptible(fd, buffer, size);
    errno = EAGAIN;
    return -1;
}

/// False if the thread is to stop. The window-size signal is let in only here, so that none slips by unnoticed.
bool await_input(StdinReadArgs& args)
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    sigdelset(&mask, SIGWINCH);

    pollfd watched[] = {{args.stop_fd, POLLIN, 0}, {args.stdin_fd, POLLIN, 0}};
    while (ppoll(watched, std::size(watched), nullptr, &mask) < 0) {
        if (errno != EINTR)
            return false;
        send_window_size_change(args.stdin_fd, args.protocol);
    }
    return watched[0].revents == 0;
}

/// Finds the escape sequence in keys that come one at a time.
class EscapeFilter {
public:
    explicit EscapeFilter(char escape) : m_escape(escape) {}

    bool Disconnected() const { return m_state == State::Disconnected; }

    /// Replaces the key at `keys[0]` by what is to be sent for it, and gives that length: two at most.
    size_t Filter(char* keys)
    {
        const char key = keys[0];
        const State before = std::exchange(m_state, Next(key));
        if (m_state == State::AfterEscape || m_state == State::Disconnected)
            return 0;
        if (before != State::AfterEscape || key == m_escape)
            return 1;
        keys[0] = m_escape;
        keys[1] = key;
        return 2;
    }

private:
    enum class State {
        StartOfLine,
        WithinLine,
        AfterEscape,
        Disconnected,
    };

    State Next(char key) const
    {
        if (key == m_escape)
            return m_state == State::StartOfLine ? State::AfterEscape : State::WithinLine;
        if (key == '.' && m_state == State::AfterEscape)
            return State::Disconnected;
        return key == '\n' || key == '\r' ? State::StartOfLine : State::WithinLine;
    }

    char m_escape;
    State m_state = State::StartOfLine;
};

/// One thread's way from the input to the connection.
class InputPump {
public:
    explicit InputPump(StdinReadArgs& args)
        : m_args(args), m_watch_escape(args.raw_stdin && args.escape_char != kNoEscapeCharacter),
          m_escape(args.escape_char)
    {}

    /// Forwards what there is to read. False if nothing is to follow.
    bool Forward()
    {
        const ssize_t length = read_what_is_there(m_args.stdin_fd, Buffer(), m_watch_escape ? 1 : Capacity());
        if (length > 0)
            return m_watch_escape ? SendKey() : Send(length);
        if (length < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        if (m_args.protocol)
            m_args.protocol->Write(ShellProtocol::kCloseStdin, 0);
        return false;
    }

private:
    char* Buffer() { return m_args.protocol ? m_args.protocol->data() : m_piece; }
    size_t Capacity() const { return m_args.protocol ? m_args.protocol->data_capacity() : sizeof m_piece; }

    bool Send(size_t length)
    {
        if (m_args.protocol)
            return m_args.protocol->Write(ShellProtocol::kStdin, length);
        return WriteFdExactly(m_args.connection, m_piece, length);
    }

    bool SendKey()
    {
        const size_t length = m_escape.Filter(Buffer());
        if (!m_escape.Disconnected())
            return length == 0 || Send(length);

        // This ends the command's read, and the command restores the terminal.
        std::fputs("\r\n[ disconnected ]\r\n", stderr);
        adb_shutdown(m_args.connection);
        return false;
    }

    StdinReadArgs& m_args;
    bool m_watch_escape;
    EscapeFilter m_escape;
    char m_piece[kRawPieceSize] = {};
};

} // namespace

void stdin_read_thread_loop(StdinReadArgs args)
{
    // A read from the background, or a send after the hang-up, is to fail instead of stopping or ending the process.
    mask_signal(SIG_BLOCK, SIGTTIN);
    mask_signal(SIG_BLOCK, SIGPIPE);
    send_window_size_change(args.stdin_fd, args.protocol);

    InputPump pump(args);
    while (pump.Forward() && await_input(args)) {
    }
}

void send_window_size_change(int fd, std::unique_ptr<ShellProtocol>& protocol)
{
    winsize size{};
    if (!protocol || ioctl(fd, TIOCGWINSZ, &size) != 0)
        return;
    const std::string text =
        bridge::base::StringPrintf("%dx%d,%dx%d", size.ws_row, size.ws_col, size.ws_xpixel, size.ws_ypixel);
    protocol->Write(ShellProtocol::kWindowSize, (text + '\0').copy(protocol->data(), protocol->data_capacity()));
}

InputForwarder::InputForwarder(int connection, bool use_shell_protocol, bool raw_stdin, char escape_char)
    : m_connection(connection), m_input(open_standard_input()), m_stop(own_descriptor(eventfd(0, EFD_CLOEXEC)))
{
    if (!m_stop)
        return;

    StdinReadArgs args{m_input.Get(), connection, raw_stdin, nullptr, escape_char, m_stop.Get()};
    if (use_shell_protocol)
        args.protocol = std::make_unique<ShellProtocol>(connection);

    auto body = [args = std::move(args)]() mutable { RunGuarded([&] { stdin_read_thread_loop(std::move(args)); }); };
    RunGuarded([&] { m_thread = std::thread(std::move(body)); });
}

InputForwarder::~InputForwarder()
{
    if (!Started())
        return;
    eventfd_write(m_stop.Get(), 1);
    adb_shutdown(m_connection); // The thread may be stuck sending to a device that has stopped reading.
    m_thread.join();
}
