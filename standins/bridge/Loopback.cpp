#include "Loopback.h"

#include <cstdint>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace loopback {
namespace {

UniqueFd Open(const std::string& address, int port, int (*attach)(int, const sockaddr*, socklen_t))
{
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    if (port < 0 || port > UINT16_MAX || inet_pton(AF_INET, address.c_str(), &endpoint.sin_addr) != 1 ||
        ntohl(endpoint.sin_addr.s_addr) >> IN_CLASSA_NSHIFT != IN_LOOPBACKNET)
        return {};

    UniqueFd result(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    setsockopt(result.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(result.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (attach(result.Get(), reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint) != 0)
        result.Reset();
    return result;
}

} // namespace

UniqueFd Bind(const std::string& address, int port)
{
    return Open(address, port, bind);
}

UniqueFd Listen(const std::string& address, int port)
{
    UniqueFd listener = Bind(address, port);
    if (listener && listen(listener.Get(), SOMAXCONN) != 0)
        listener.Reset();
    return listener;
}

UniqueFd Connect(const std::string& address, int port)
{
    return Open(address, port, connect);
}

UniqueFd Accept(int listener)
{
    for (;;) {
        UniqueFd client(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (client || (errno != EINTR && errno != ECONNABORTED))
            return client;
    }
}

int PortOf(int socket)
{
    sockaddr_in endpoint{};
    socklen_t size = sizeof endpoint;
    getsockname(socket, reinterpret_cast<sockaddr*>(&endpoint), &size);
    return ntohs(endpoint.sin_port);
}

} // namespace loopback
