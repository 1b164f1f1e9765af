#include "PhoneSocket.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace phone {
namespace {

constexpr timeval kPatience{30, 0};

template <class Attach>
int Open(const std::string& address, int port, Attach attach)
{
    sockaddr_in endpoint = {};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    endpoint.sin_addr.s_addr = inet_addr(address.c_str());
    Descriptor opened(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!attach(opened.Number(), reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint)) {
        const int reason = errno;
        throw std::system_error(reason, std::generic_category(), address + ":" + std::to_string(port));
    }
    return opened.Disown();
}

} // namespace

Descriptor::~Descriptor()
{
    if (m_number >= 0)
        close(m_number);
}

int Descriptor::Disown()
{
    return std::exchange(m_number, -1);
}

int Listen(const std::string& address, int port)
{
    return Open(address, port, [](int socket, const sockaddr* endpoint, socklen_t size) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        return bind(socket, endpoint, size) == 0 && listen(socket, SOMAXCONN) == 0;
    });
}

int Connect(const std::string& address, int port)
{
    return Open(address, port, [](int socket, const sockaddr* endpoint, socklen_t size) {
        return connect(socket, endpoint, size) == 0;
    });
}

void LimitPatience(int socket)
{
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &kPatience, sizeof kPatience);
}

} // namespace phone
