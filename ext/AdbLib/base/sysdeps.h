#pragma once

// The system calls that every layer uses. Each takes and gives what its call does, unless it says otherwise, and
// those that can be interrupted by a signal try again.

#include "UniqueFd.h"

#include <cerrno>
#include <cstddef>
#include <string>

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/types.h>

/// The system's English text for an error number. Unlike strerror, safe on any thread and under any locale.
std::string errno_text(int number = errno);

ssize_t adb_read(int fd, void* buf, size_t len);
ssize_t adb_write(int fd, const void* buf, size_t len);

/// One read, which a signal ends with EINTR.
ssize_t unix_read_interruptible(int fd, void* buf, size_t len);

/// Owns `fd`, under a number that no standard stream has. Where the host has closed one of those, a new descriptor
/// takes its place, and would receive our diagnostics or pass for the keyboard.
UniqueFd own_descriptor(int fd);

/// The descriptors of these two are close-on-exec and have been through `own_descriptor`.
int adb_open(const char* path, int flags);
int adb_creat(const char* path, int mode);

/// A mode follows `flags` only with O_CREAT. Like the two above only if `flags` has O_CLOEXEC.
int unix_open(const char* path, int flags, ...);

void adb_unlink(const char* path);
int adb_close(int fd);

/// Ends both directions of a socket, which wakes whoever waits on it.
void adb_shutdown(int fd);

int adb_poll(pollfd* fds, size_t count, int timeout);
int adb_setsockopt(int fd, int level, int name, const void* value, socklen_t length);
void close_on_exec(int fd);
int unix_isatty(int fd);

inline bool adb_is_separator(char c)
{
    return c == '/';
}

/// Runs `func(arg)` on a new thread, which the caller joins through `*thread_out`; with null it is detached. An
/// exception ends that thread only. errno is the result of pthread_create, also on success.
bool adb_thread_create(void (*func)(void*), void* arg, pthread_t* thread_out = nullptr);

/// Names the calling thread with the first 15 characters of `name`.
int adb_thread_setname(const std::string& name);
