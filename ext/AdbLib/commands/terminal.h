#pragma once

// The host's standard input and the terminal behind it, which all commands of the process share.

/// Whether there is a standard input that we may read. There is none if the host has closed it, whatever has taken its
/// number since, or if it is the terminal of a background job, which the system stops for touching it.
bool stdin_is_usable();

/// Raw mode for a terminal on standard input. The calls come in pairs, from any thread; when the last pair ends, the
/// terminal gets back the attributes that the first one found.
void stdin_raw_init();
void stdin_raw_restore();

/// The same, but only if `in_fd` is standard input.
void stdinout_raw_prologue(int in_fd);
void stdinout_raw_epilogue(int in_fd);

/// One such pair. Keeps errno.
class ScopedRawInput {
public:
    explicit ScopedRawInput(int in_fd);
    ScopedRawInput(const ScopedRawInput&) = delete;
    ScopedRawInput& operator=(const ScopedRawInput&) = delete;
    ~ScopedRawInput();

private:
    int m_in_fd;
};

/// Has window-size signals go to the threads that the calling thread starts in this scope and that unblock them. That
/// takes a handler, and the signal blocked in the calling thread. Both stay afterwards, unless the host has a handler
/// of its own: that one is kept, and the thread gets the signal again.
class ScopedWindowSignal {
public:
    ScopedWindowSignal();
    ScopedWindowSignal(const ScopedWindowSignal&) = delete;
    ScopedWindowSignal& operator=(const ScopedWindowSignal&) = delete;
    ~ScopedWindowSignal();

private:
    bool m_unblock = false;
};

/// `how` is SIG_BLOCK or SIG_UNBLOCK, for the calling thread. True if the signal was blocked before.
bool mask_signal(int how, int signal);
