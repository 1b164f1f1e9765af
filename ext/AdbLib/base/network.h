#pragma once

// Sockets by address. Those that open one give a close-on-exec descriptor that the caller owns, or -1 with errno set.
// None writes to `error`.

#include <string>

#include <sys/socket.h>

constexpr int kMaxPort = 65535;

int network_loopback_client(int port, int type, std::string* error);

/// A stream socket is listening on return. Port 0 lets the system choose.
int network_loopback_server(int port, int type, std::string* error);

/// Only the loopback address is supported: these four always fail.
int network_connect(const std::string& host, int port, int type, int timeout, std::string* error);
int network_local_client(const char* name, int namespace_id, int type, std::string* error);
int network_local_server(const char* name, int namespace_id, int type, std::string* error);
int network_inaddr_any_server(int port, int type, std::string* error);

/// -1 unless `fd` is an IPv4 or IPv6 socket.
int adb_socket_get_local_port(int fd);

void disable_tcp_nagle(int fd);

/// An interval of 0 or less switches keep-alive off.
bool set_tcp_keepalive(int fd, int interval_sec);
