#include "CoreTestSupport.h"

#include "Stage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

namespace {

std::atomic<unsigned> g_umask_changes{0};

} // namespace

// Stands in front of the system library's, for the whole executable.
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++g_umask_changes;
    return syscall(SYS_umask, mask);
}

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
    return stage::ReadUpTo(fd, count);
}

std::string read_to_end(int fd)
{
    return read_bytes(fd, std::string::npos);
}

int mode_of(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & ALLPERMS) : -1;
}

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

ScopedUmask::ScopedUmask(mode_t mask) : m_previous(umask(mask)), m_changes(g_umask_changes) {}

ScopedUmask::~ScopedUmask()
{
    EXPECT_EQ(g_umask_changes, m_changes) << "the umask was changed";
    umask(m_previous);
}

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
