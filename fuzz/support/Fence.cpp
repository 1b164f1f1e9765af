#include "Fence.h"

#include "Fuzzer.h"

#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <typeinfo>

#include <cxxabi.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// What the libraries read about their own process.
constexpr std::string_view kOwnFiles[] = {"/dev/null", "/proc/self/fd/0", "/proc/thread-self/status"};

std::atomic<bool> g_standing{false};
std::string g_folder;
int g_port = Fence::kNoPort;

// Going by the text is enough, as nothing makes links in the folder.
std::string Normal(const std::string& path)
{
    return (std::filesystem::absolute(path.c_str()) / "").lexically_normal();
}

bool Holds(const std::string& folder, const std::string& path)
{
    return path.compare(0, folder.size(), folder) == 0;
}

/// For the calls that make a folder with its parents, and so pass those that lead to ours.
void RequireInsideOrAbove(const char* path)
{
    if (g_standing && *path != '\0' && !Holds(Normal(path), g_folder))
        Fence::RequireInside(path);
}

bool IsOwnFile(std::string_view path, int flags)
{
    return (flags & O_ACCMODE) == O_RDONLY &&
           std::find(std::begin(kOwnFiles), std::end(kOwnFiles), path) != std::end(kOwnFiles);
}

bool IsAllowed(const sockaddr* address)
{
    const auto* endpoint = reinterpret_cast<const sockaddr_in*>(address);
    return address->sa_family == AF_INET && ntohl(endpoint->sin_addr.s_addr) == INADDR_LOOPBACK &&
           ntohs(endpoint->sin_port) == g_port;
}

bool IsProgrammingError(const std::type_info& type)
{
    return type == typeid(std::logic_error) || type == typeid(std::out_of_range) || type == typeid(std::length_error) ||
           type == typeid(std::invalid_argument) || type == typeid(Json::LogicError);
}

} // namespace

Fence::Fence(const std::string& folder, int port)
{
    g_folder = Normal(folder);
    g_port = port;
    g_standing = true;
}

Fence::~Fence()
{
    g_standing = false;
}

void Fence::RequireInside(const std::string& path)
{
    if (g_standing && !path.empty())
        Require(Holds(g_folder, Normal(path)), "nothing outside the given folder is touched", path);
}

// The linker sends each call of NAME to __wrap_NAME, and __real_NAME to the system's function.
extern "C" {

decltype(abi::__cxa_begin_catch) __real___cxa_begin_catch;
decltype(chmod) __real_chmod;
decltype(connect) __real_connect;
decltype(fork) __real_fork;
decltype(mkdir) __real_mkdir;
decltype(nanosleep) __real_nanosleep;
decltype(openat) __real_openat;
decltype(rename) __real_rename;
decltype(unlink) __real_unlink;
decltype(utime) __real_utime;
int __real_stat(const char* path, struct stat* status);

void* __wrap___cxa_begin_catch(void* exception)
{
    void* const caught = __real___cxa_begin_catch(exception);
    const std::type_info& type = *abi::__cxa_current_exception_type();
    Require(!g_standing || !IsProgrammingError(type), "no programming error is swallowed", type.name());
    return caught;
}

int __wrap_chmod(const char* path, mode_t mode)
{
    Fence::RequireInside(path);
    return __real_chmod(path, mode);
}

int __wrap_connect(int fd, const sockaddr* address, socklen_t size)
{
    Require(!g_standing || IsAllowed(address), "no connection goes anywhere but to the given port");
    return __real_connect(fd, address, size);
}

pid_t __wrap_fork()
{
    Require(!g_standing, "no program is started");
    return __real_fork();
}

int __wrap_mkdir(const char* path, mode_t mode)
{
    RequireInsideOrAbove(path);
    return __real_mkdir(path, mode);
}

int __wrap_nanosleep(const timespec* duration, timespec* left)
{
    return g_standing ? 0 : __real_nanosleep(duration, left);
}

// On x86-64 the optional mode arrives as an ordinary argument would.
int __wrap_openat(int folder, const char* path, int flags, mode_t mode)
{
    // A name in an open folder is one that a walk has read there.
    if (folder == AT_FDCWD && !IsOwnFile(path, flags))
        Fence::RequireInside(path);
    return __real_openat(folder, path, flags, mode);
}

int __wrap_open(const char* path, int flags, mode_t mode)
{
    return __wrap_openat(AT_FDCWD, path, flags, mode);
}

int __wrap_rename(const char* from, const char* to)
{
    Fence::RequireInside(from);
    Fence::RequireInside(to);
    return __real_rename(from, to);
}

int __wrap_stat(const char* path, struct stat* status)
{
    RequireInsideOrAbove(path);
    return __real_stat(path, status);
}

int __wrap_unlink(const char* path)
{
    Fence::RequireInside(path);
    return __real_unlink(path);
}

int __wrap_utime(const char* path, const utimbuf* times)
{
    Fence::RequireInside(path);
    return __real_utime(path, times);
}

} // extern "C"
