#pragma once

#include "UniqueFd.h"
#include "protocol/shell_service_protocol.h"

#include <memory>
#include <thread>

constexpr char kNoEscapeCharacter = '\0';

/// What a forwarding thread works with. The descriptors are not its own.
struct StdinReadArgs {
    int stdin_fd = -1; ///< -1 counts as an input that has ended.
    int connection = -1;
    bool raw_stdin = false;
    std::unique_ptr<ShellProtocol> protocol; ///< Null for a raw stream.
    char escape_char = kNoEscapeCharacter;   ///< Only raw input is searched for it.
    int stop_fd = -1;                        ///< Turns readable when the thread is to end.
};

/// Sends the input, and the window's size whenever it changes, until the input ends, a send fails or it is told to
/// stop. The escape character at the start of a line, followed by ".", shuts the connection down.
void stdin_read_thread_loop(StdinReadArgs args);

/// Does nothing without a `protocol`, or if `fd` is no terminal.
void send_window_size_change(int fd, std::unique_ptr<ShellProtocol>& protocol);

/// Forwards the process's standard input to a shell, on a thread that ends with this object however silent the input
/// is. The connection has to outlive it, and is shut down at that point.
class InputForwarder {
public:
    InputForwarder(int connection, bool use_shell_protocol, bool raw_stdin, char escape_char);
    InputForwarder(const InputForwarder&) = delete;
    InputForwarder& operator=(const InputForwarder&) = delete;
    ~InputForwarder();

    /// False if the system had no thread or descriptor to spare.
    bool Started() const { return m_thread.joinable(); }

private:
    int m_connection;
    UniqueFd m_input;
    UniqueFd m_stop;
    std::thread m_thread;
};
