#include "base/network.h"

#include "UniqueFd.h"
#include "base/sysdeps.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

namespace {

constexpr int kListenBacklog = 4;
constexpr int kKeepAliveProbes = 10;

using AddressCall = int (*)(int, const sockaddr*, socklen_t);

UniqueFd open_socket(int type)
{
    return own_descriptor(socket(AF_INET, type | SOCK_CLOEXEC, 0));
}

bool call_with_loopback(AddressCall call, int fd, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return TEMP_FAILURE_RETRY(call(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address)) == 0;
}

bool set_option(int fd, int level, int name, int value)
{
    return adb_setsockopt(fd, level, name, &value, sizeof value) == 0;
}

int unsupported()
{
    errno = EOPNOTSUPP;
    return -1;
}

} // namespace

int network_loopback_client(int port, int type, std::string*)
{
    UniqueFd fd = open_socket(type);
    return fd && call_with_loopback(connect, fd.Get(), port) ? fd.Release() : -1;
}

int network_loopback_server(int port, int type, std::string*)
{
    UniqueFd fd = open_socket(type);
    if (!fd || !set_option(fd.Get(), SOL_SOCKET, SO_REUSEADDR, 1) || !call_with_loopback(bind, fd.Get(), port))
        return -1;
    if (type == SOCK_STREAM && listen(fd.Get(), kListenBacklog) != 0)
        return -1;
    return fd.Release();
}

int network_connect(const std::string&, int, int, int, std::string*)
{
    return unsupported();
}

int network_local_client(const char*, int, int, std::string*)
{
    return unsupported();
}

int network_local_server(const char*, int, int, std::string*)
{
    return unsupported();
}

int network_inaddr_any_server(int, int, std::string*)
{
    return unsupported();
}

int adb_socket_get_local_port(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    errno = ECONNABORTED;
    return -1;
}

void disable_tcp_nagle(int fd)
{
    set_option(fd, IPPROTO_TCP, TCP_NODELAY, 1);
}

bool set_tcp_keepalive(int fd, int interval_sec)
{
    if (interval_sec <= 0)
        return set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 0);
    return set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1) && set_option(fd, IPPROTO_TCP, TCP_KEEPIDLE, interval_sec) &&
           set_option(fd, IPPROTO_TCP, TCP_KEEPINTVL, interval_sec) &&
           set_option(fd, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
}
