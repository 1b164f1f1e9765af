#include "SyncSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>

namespace {

constexpr linger kLinger = {1, 1000};

template <class Value>
bool SetOption(const UniqueFd& socket, int option, const Value& value)
{
    return setsockopt(socket.Get(), SOL_SOCKET, option, &value, sizeof value) == 0;
}

timeval WholeSeconds(int milliseconds)
{
    return {milliseconds / 1000, 0};
}

} // namespace

void CSyncSocket::Init(const std::string& host, int port, int sendTimeoutMs, int receiveTimeoutMs)
{
    m_host = host;
    m_port = port;
    m_sendTimeout = WholeSeconds(sendTimeoutMs);
    m_receiveTimeout = WholeSeconds(receiveTimeoutMs);
}

int CSyncSocket::Send(const char* bytes, int length)
{
    if (length < 0 || (!m_socket && !Connect()))
        return -1;
    return TEMP_FAILURE_RETRY(send(m_socket.Get(), bytes, length, MSG_NOSIGNAL));
}

int CSyncSocket::Recv(char* buffer, int length)
{
    if (length < 0 || !m_socket)
        return -1;
    return TEMP_FAILURE_RETRY(recv(m_socket.Get(), buffer, length, 0));
}

// The socket stays after a failure, which is what keeps a later Send from trying again.
bool CSyncSocket::Connect()
{
    m_socket.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_socket)
        return false;

    SetOption(m_socket, SO_LINGER, kLinger);
    if (!SetOption(m_socket, SO_RCVTIMEO, m_receiveTimeout) || !SetOption(m_socket, SO_SNDTIMEO, m_sendTimeout))
        return false;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    if (inet_aton(m_host.c_str(), &address.sin_addr) == 0)
        return false;
    // After a signal, Linux lets a second call go on waiting for the same attempt.
    return TEMP_FAILURE_RETRY(connect(m_socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address)) == 0;
}
