#pragma once

#include "UniqueFd.h"

#include <string>

/// TCP sockets on the addresses 127.x.y.z. Any other address, like any failure, gives an invalid descriptor.
namespace loopback {

constexpr char kLocalhost[] = "127.0.0.1";

/// Port 0 picks a free one. While the socket does not listen, it keeps the port for another one that will.
UniqueFd Bind(const std::string& address, int port);
UniqueFd Listen(const std::string& address, int port);
UniqueFd Connect(const std::string& address, int port);

/// Invalid once the listener has been shut down.
UniqueFd Accept(int listener);

int PortOf(int socket);

} // namespace loopback
