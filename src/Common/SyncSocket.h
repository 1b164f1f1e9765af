#pragma once

#include "UniqueFd.h"

#include <string>

#include <sys/time.h>

/// A blocking IPv4 TCP client that connects on its first Send and never again. Its destructor waits until what was
/// sent has been delivered, for up to 1000 seconds. For one thread at a time.
class CSyncSocket {
public:
    /// `host` is a dotted address. The time-outs are cut to whole seconds, and 0 seconds means no limit; that for
    /// sending also bounds the attempt to connect.
    void Init(const std::string& host, int port, int sendTimeoutMs, int receiveTimeoutMs);

    /// The number of bytes sent, or -1. Never raises SIGPIPE.
    int Send(const char* bytes, int length);

    /// The number of bytes received, 0 once the peer has closed, or -1.
    int Recv(char* buffer, int length);

private:
    bool Connect();

    std::string m_host;
    int m_port = 0;
    timeval m_sendTimeout{};
    timeval m_receiveTimeout{};
    UniqueFd m_socket;
};
