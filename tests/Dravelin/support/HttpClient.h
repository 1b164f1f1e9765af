#pragma once

// A client that sends exactly the bytes that it is given, to a server on the loopback address.

#include "PhoneSocket.h"
#include "UniqueFd.h"
#include "filesystem/FileContent.h"

#include <string>
#include <system_error>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

constexpr const char* kLoopback = "127.0.0.1";

class HttpClient {
public:
    explicit HttpClient(int port) : m_socket(phone::Connect(kLoopback, port))
    {
        const int on = 1;
        setsockopt(m_socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        phone::LimitPatience(m_socket.Get());
    }

    /// A server that hangs up early is no error here.
    void Send(const std::string& bytes) const { send(m_socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    /// All that the server sends until it hangs up. Throws if it never does.
    std::string Receive() const
    {
        std::string bytes;
        if (!ReadAll(m_socket.Get(), bytes) && errno != ECONNRESET)
            throw std::system_error(errno, std::generic_category(), "the server keeps the connection");
        return bytes;
    }

    /// The status and the body of the one reply, as in "200 OK"; empty if there was none.
    std::string Reply() const
    {
        const std::string bytes = Receive();
        return bytes.empty() ? "" : bytes.substr(bytes.find(' ') + 1, 4) + bytes.substr(bytes.find("\r\n\r\n") + 4);
    }

private:
    UniqueFd m_socket;
};

/// The last request of its connection. `line` is the method and the target; each of `headers` ends in CR LF.
inline std::string HttpText(const std::string& line, const std::string& body = "", const std::string& headers = "")
{
    return line + " HTTP/1.1\r\nHost: desktop\r\nConnection: close\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline std::string Exchange(int port, const std::string& request)
{
    const HttpClient client(port);
    client.Send(request);
    return client.Reply();
}

inline bool IsListening(int port)
{
    try {
        const HttpClient client(port);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
