#pragma once

// A server's event loop; there is one in a process. Nothing here is locked: while the loop runs, only its thread,
// the main thread, may call, except where a function says otherwise.

#include <cstddef>
#include <cstdint>

constexpr unsigned kFdeRead = 0x01;
constexpr unsigned kFdeWrite = 0x02;

/// Reported together with kFdeRead, whether or not either was asked for, when the descriptor fails or its peer goes.
constexpr unsigned kFdeError = 0x04;

/// Set like an event: leaves the descriptor open when the record is removed.
constexpr unsigned kFdeDontClose = 0x80;

/// May change, remove or destroy any record, its own included.
using fd_func = void (*)(int fd, unsigned events, void* arg);

struct fdevent {
    int fd = -1;
    std::uint16_t state = 0;  ///< The wanted events in the low byte, the loop's own marks above.
    std::uint16_t events = 0; ///< Those that have happened and are still to be reported.
    fd_func func = nullptr;
    void* arg = nullptr;
};

/// Has the loop watch `fd`, for no events so far. The record takes the descriptor and makes it non-blocking; it must
/// stay where it is until it has been removed. A descriptor has one record at most.
void fdevent_install(fdevent* fde, int fd, fd_func func, void* arg);

/// Ends the watch and closes the descriptor. Does nothing to a record that is not installed.
void fdevent_remove(fdevent* fde);

/// The same two, for a record on the heap.
fdevent* fdevent_create(int fd, fd_func func, void* arg);
void fdevent_destroy(fdevent* fde);

/// Change the wanted events. One that has happened but is no longer wanted is not reported.
void fdevent_set(fdevent* fde, unsigned events);
void fdevent_add(fdevent* fde, unsigned events);
void fdevent_del(fdevent* fde, unsigned events);

/// Calls the records' functions as their events happen, until it is terminated or one of them throws.
void fdevent_loop();

/// From any thread. It does not wake the loop, which ends after its next round of events.
void fdevent_terminate_loop();

/// Whether the caller is the thread that last entered the loop. From any thread.
bool fdevent_on_main_thread();

size_t fdevent_installed_count();

/// Forgets every record, without closing anything, and lets the loop be run again.
void fdevent_reset();
