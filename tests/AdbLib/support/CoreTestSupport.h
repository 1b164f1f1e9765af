#pragma once

#include "UniqueFd.h"

#include <csignal>
#include <cstddef>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

/// Two connected sockets.
struct SocketPair {
    SocketPair();

    UniqueFd ours;
    UniqueFd theirs;
};

void write_all(int fd, const std::string& bytes);

/// Fewer if the stream ends or fails first.
std::string read_bytes(int fd, size_t count);
std::string read_to_end(int fd);

/// The permission bits, or -1.
int mode_of(const std::string& path);

/// Puts `replacement` in place of a standard stream until the end of the scope.
class ScopedRedirect {
public:
    ScopedRedirect(int stream, int replacement);
    ~ScopedRedirect();

private:
    int m_stream;
    UniqueFd m_saved;
};

/// Fails the test if anything else sets the mask meanwhile, even if it is put back at once.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;
    ~ScopedUmask();

private:
    mode_t m_previous;
    unsigned m_changes;
};

/// Makes writes past `bytes` fail as on a full disk, for root too.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    ~ScopedFileSizeLimit();

private:
    sighandler_t m_handler;
    rlimit m_previous{};
};
