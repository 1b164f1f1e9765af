#include "base/sysdeps.h"

#include "Guarded.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxThreadName = 15;

struct ThreadStart {
    void (*func)(void*);
    void* arg;
};

void* adb_pthread_wrapper(void* record)
{
    const ThreadStart start = *std::unique_ptr<ThreadStart>(static_cast<ThreadStart*>(record));
    RunGuarded([&] { start.func(start.arg); });
    return nullptr;
}

} // namespace

std::string errno_text(int number)
{
    const char* text = strerrordesc_np(number);
    return text ? text : "Unknown error " + std::to_string(number);
}

ssize_t adb_read(int fd, void* buf, size_t len)
{
    return TEMP_FAILURE_RETRY(read(fd, buf, len));
}

ssize_t adb_write(int fd, const void* buf, size_t len)
{
    return TEMP_FAILURE_RETRY(write(fd, buf, len));
}

ssize_t unix_read_interruptible(int fd, void* buf, size_t len)
{
    return read(fd, buf, len);
}

UniqueFd own_descriptor(int fd)
{
    UniqueFd owned(fd < 0 ? -1 : fd);
    if (owned && fd <= STDERR_FILENO)
        owned.Reset(fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    return owned;
}

int adb_open(const char* path, int flags)
{
    return unix_open(path, flags | O_CLOEXEC, 0);
}

int adb_creat(const char* path, int mode)
{
    return unix_open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

int unix_open(const char* path, int flags, ...)
{
    int mode = 0;
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, int);
        va_end(args);
    }
    const int fd = TEMP_FAILURE_RETRY(open(path, flags, mode));
    return flags & O_CLOEXEC ? own_descriptor(fd).Release() : fd;
}

void adb_unlink(const char* path)
{
    unlink(path);
}

int adb_close(int fd)
{
    return close(fd);
}

void adb_shutdown(int fd)
{
    shutdown(fd, SHUT_RDWR);
}

int adb_poll(pollfd* fds, size_t count, int timeout)
{
    return TEMP_FAILURE_RETRY(poll(fds, count, timeout));
}

int adb_setsockopt(int fd, int level, int name, const void* value, socklen_t length)
{
    return setsockopt(fd, level, name, value, length);
}

void close_on_exec(int fd)
{
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

int unix_isatty(int fd)
{
    return isatty(fd);
}

bool adb_thread_create(void (*func)(void*), void* arg, pthread_t* thread_out)
{
    auto* start = new ThreadStart{func, arg};
    pthread_t thread;
    const int result = pthread_create(&thread, nullptr, adb_pthread_wrapper, start);
    if (result != 0)
        delete start;
    else if (thread_out)
        *thread_out = thread;
    else
        pthread_detach(thread);
    errno = result;
    return result == 0;
}

int adb_thread_setname(const std::string& name)
{
    return pthread_setname_np(pthread_self(), name.substr(0, kMaxThreadName).c_str());
}
