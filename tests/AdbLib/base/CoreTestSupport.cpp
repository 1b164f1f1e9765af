/*
 * Gives the tests connected sockets, exact reads and writes, permission lookups, and scope guards
 * for a redirected stream or a capped file size. The guards change state of the whole process and
 * restore it on destruction, so nested ones must end in reverse order.
 */
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/socket.h>

SocketPair::SocketPair()
{
    int ends[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ours.Reset(ends[0]);
    theirs.Reset(ends[1]);
}

void write_all(int fd, const std::string& bytes)
{
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

std::string read_bytes(int fd, size_t count)
{
    std::string bytes;
    char piece[4096];
    while (bytes.size() < count) {
        const ssize_t got = read(fd, piece, std::min(sizeof piece, count - bytes.size()));
        if (got <= 0)
            break;
        bytes.append(piece, got);
    }
    return bytes;
}

std::string read_to_end(int fd)
{
    // The count npos is out of reach, so only end of file or an error stops the loop.
    return read_bytes(fd, std::string::npos);
}

int mode_of(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & ALLPERMS) : -1;
}

// The saved copy is numbered above the standard streams, so it cannot fill a closed one.
ScopedRedirect::ScopedRedirect(int stream, int replacement)
    : m_stream(stream), m_saved(fcntl(stream, F_DUPFD_CLOEXEC, STDERR_FILENO + 1))
{
    std::fflush(nullptr);
    dup2(replacement, stream);
}

ScopedRedirect::~ScopedRedirect()
{
    std::fflush(nullptr);
    dup2(m_saved.Get(), m_stream);
}

// With SIGXFSZ ignored, a write past the limit fails with EFBIG and does not end the process.
ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) : m_handler(std::signal(SIGXFSZ, SIG_IGN))
{
    getrlimit(RLIMIT_FSIZE, &m_previous);
    const rlimit limit = {bytes, m_previous.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_handler);
}
