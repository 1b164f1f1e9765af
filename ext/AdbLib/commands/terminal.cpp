#include "commands/terminal.h"

#include "base/sysdeps.h"

#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct SavedTerminalState {
    std::mutex mutex;
    int users = 0;

    /// The terminal while it is raw, else -1. A descriptor of our own, as "shell -n" may replace standard input.
    int terminal = -1;
    termios attributes{};
};

SavedTerminalState g_saved_terminal_state;

bool is_background_terminal(int fd)
{
    const pid_t foreground = tcgetpgrp(fd);
    return foreground > 0 && foreground != getpgrp();
}

void apply_attributes(int terminal, const termios& attributes)
{
    // The job may have been sent to the background in the meantime.
    const bool was_blocked = mask_signal(SIG_BLOCK, SIGTTOU);
    TEMP_FAILURE_RETRY(tcsetattr(terminal, TCSAFLUSH, &attributes));
    if (!was_blocked)
        mask_signal(SIG_UNBLOCK, SIGTTOU);
}

termios raw_form(termios attributes)
{
    cfmakeraw(&attributes);
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    return attributes;
}

void interrupt_only(int) {}

sighandler_t window_handler()
{
    struct sigaction action {};
    sigaction(SIGWINCH, nullptr, &action);
    return action.sa_handler;
}

/// Takes our handler out before the host unloads its code.
struct WindowHandlerRemover {
    ~WindowHandlerRemover()
    {
        if (window_handler() == interrupt_only)
            std::signal(SIGWINCH, SIG_DFL);
    }
};

/// False if the host handles the signal itself.
bool install_window_handler()
{
    if (const sighandler_t present = window_handler(); present != SIG_DFL && present != SIG_IGN)
        return present == interrupt_only;

    static const WindowHandlerRemover s_remover;
    struct sigaction action {};
    action.sa_handler = interrupt_only;
    sigaction(SIGWINCH, &action, nullptr);
    return true;
}

} // namespace

bool stdin_is_usable()
{
    // What a process inherits is never close-on-exec, and what we open always is.
    return fcntl(STDIN_FILENO, F_GETFD) == 0 && (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) != O_WRONLY &&
           !is_background_terminal(STDIN_FILENO);
}

void stdin_raw_init()
{
    SavedTerminalState& state = g_saved_terminal_state;
    const std::lock_guard lock(state.mutex);
    ++state.users;
    if (state.terminal >= 0 || !stdin_is_usable() || tcgetattr(STDIN_FILENO, &state.attributes) != 0)
        return;
    state.terminal = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    apply_attributes(state.terminal, raw_form(state.attributes));
}

void stdin_raw_restore()
{
    SavedTerminalState& state = g_saved_terminal_state;
    const std::lock_guard lock(state.mutex);
    if (--state.users > 0 || state.terminal < 0)
        return;
    apply_attributes(state.terminal, state.attributes);
    adb_close(state.terminal);
    state.terminal = -1;
}

void stdinout_raw_prologue(int in_fd)
{
    if (in_fd == STDIN_FILENO)
        stdin_raw_init();
}

void stdinout_raw_epilogue(int in_fd)
{
    if (in_fd == STDIN_FILENO)
        stdin_raw_restore();
}

ScopedRawInput::ScopedRawInput(int in_fd) : m_in_fd(in_fd)
{
    stdinout_raw_prologue(m_in_fd);
}

ScopedRawInput::~ScopedRawInput()
{
    const int reason = errno;
    stdinout_raw_epilogue(m_in_fd);
    errno = reason;
}

ScopedWindowSignal::ScopedWindowSignal()
{
    const bool handler_is_ours = install_window_handler();
    const bool was_blocked = mask_signal(SIG_BLOCK, SIGWINCH);
    m_unblock = !handler_is_ours && !was_blocked;
}

ScopedWindowSignal::~ScopedWindowSignal()
{
    if (m_unblock)
        mask_signal(SIG_UNBLOCK, SIGWINCH);
}

bool mask_signal(int how, int signal)
{
    sigset_t change;
    sigemptyset(&change);
    sigaddset(&change, signal);
    sigset_t before;
    pthread_sigmask(how, &change, &before);
    return sigismember(&before, signal) == 1;
}
