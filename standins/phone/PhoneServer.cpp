#include "PhoneServer.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace phone {
namespace {

constexpr std::size_t kConnectionMemory = 128 * 1024;

MHD_Result OnRequest(void* application, MHD_Connection* connection, const char* path, const char*, const char*,
                     const char* piece, std::size_t* size, void** exchange)
{
    try {
        if (!*exchange)
            *exchange = new Exchange(*static_cast<Application*>(application), connection, path);
        else if (*size > 0)
            static_cast<Exchange*>(*exchange)->Receive(piece, std::exchange(*size, 0));
        else
            return static_cast<Exchange*>(*exchange)->Reply();
        return MHD_YES;
    } catch (const std::exception&) {
        return MHD_NO;
    }
}

void OnCompleted(void*, MHD_Connection*, void** exchange, MHD_RequestTerminationCode)
{
    delete static_cast<Exchange*>(std::exchange(*exchange, nullptr));
}

MHD_Daemon* StartHttp(Application& application)
{
    MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC, 0,
        nullptr, nullptr, OnRequest, &application, MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, nullptr,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_END);
    if (!daemon)
        throw std::runtime_error("the phone cannot start its HTTP server");
    return daemon;
}

/// A start command is a 16-bit number and a 64-bit length of 0, which no HTTP request begins with.
std::optional<Command> TakeStartCommand(int socket)
{
    constexpr unsigned char kNoLength[sizeof(std::uint64_t)] = {};
    unsigned char bytes[2 + sizeof kNoLength];
    if (recv(socket, bytes, sizeof bytes, MSG_PEEK | MSG_WAITALL) != sizeof bytes ||
        std::memcmp(bytes + 2, kNoLength, sizeof kNoLength) != 0)
        return std::nullopt;
    recv(socket, bytes, sizeof bytes, 0);
    return static_cast<Command>(bytes[0] | bytes[1] << 8);
}

} // namespace

Server::Server(Application& application, const Companion& companion, const std::string& address)
    : m_application(application), m_servicePort(Listen(address, companion.servicePort)),
      m_httpPort(Listen(address, companion.httpPort)), m_http(StartHttp(application), MHD_stop_daemon)
{
    m_application.controls.SetAway(false);
    m_acceptor = std::thread(&Server::AcceptAll, this);
}

Server::~Server()
{
    shutdown(m_servicePort.Number(), SHUT_RDWR);
    shutdown(m_httpPort.Number(), SHUT_RDWR);
    m_acceptor.join();
    m_application.controls.SetAway(true);
}

void Server::AcceptAll()
{
    for (;;) {
        pollfd ports[] = {{m_servicePort.Number(), POLLIN, 0}, {m_httpPort.Number(), POLLIN, 0}};
        poll(ports, std::size(ports), -1);
        for (const pollfd& port : ports) {
            if (port.revents & POLLHUP)
                return;
            if (port.revents & POLLIN)
                Accept(port.fd);
        }
    }
}

void Server::Accept(int listener)
{
    sockaddr_in peer = {};
    socklen_t size = sizeof peer;
    Descriptor connection(accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC));
    if (connection.Number() < 0)
        return;
    LimitPatience(connection.Number());

    const bool http = listener == m_httpPort.Number();
    if (const std::optional<Command> command = TakeStartCommand(connection.Number())) {
        if (command == (http ? Command::Pair : Command::StartService))
            m_application.controls.Admit({"", *command, ""});
    } else if (http) {
        const int on = 1;
        setsockopt(connection.Number(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        MHD_add_connection(m_http.get(), connection.Disown(), reinterpret_cast<sockaddr*>(&peer), size);
    }
}

} // namespace phone
