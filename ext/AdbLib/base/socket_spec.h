#pragma once

// A socket specification names where a server listens: "tcp:PORT", "tcp:HOST:PORT", or a local type and a name, such
// as "localabstract:NAME". Only TCP with no host or with "localhost" can be opened; the other kinds are recognised
// and fail without an error text.

#include <string>

/// Non-zero asks `socket_spec_listen` for all interfaces. Per thread, like every setting of a command line.
extern thread_local int gListenAll;

/// `hostname` and `port` may be null. The host is empty for "tcp:PORT".
bool parse_tcp_socket_spec(const std::string& spec, std::string* hostname, int* port, std::string* error);

bool is_socket_spec(const std::string& spec);

/// Whether `spec` names this machine, so that we may start a server for it. "tcp:127.0.0.1:PORT" does not count.
bool is_local_socket_spec(const std::string& spec);

/// A connected socket that the caller owns, or -1. `*error` is set only if `spec` itself is at fault.
int socket_spec_connect(const std::string& spec, std::string* error);

/// A listening socket that the caller owns, or -1. For port 0, `*resolved_tcp_port` receives the port chosen.
int socket_spec_listen(const std::string& spec, std::string* error, int* resolved_tcp_port = nullptr);
