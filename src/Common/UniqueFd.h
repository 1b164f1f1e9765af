#pragma once

#include <cerrno>
#include <utility>

#include <unistd.h>

/// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~UniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

    /// Hands the descriptor to the caller.
    int Release() { return std::exchange(m_fd, -1); }

    /// Closes what is held and takes `fd`. Keeps errno, which often still has to explain why we are giving up.
    void Reset(int fd = -1)
    {
        const int reason = errno;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
        errno = reason;
    }

private:
    int m_fd = -1;
};
