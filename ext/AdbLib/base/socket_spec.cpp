#include "base/socket_spec.h"

#include "base/network.h"
#include "base/parsenetaddress.h"
#include "base/string_utils.h"
#include "base/stringprintf.h"

#include <cstring>

using bridge::base::StartsWith;
using bridge::base::StringPrintf;

thread_local int gListenAll = 0;

namespace {

constexpr const char* kTcpPrefix = "tcp:";
constexpr int kNoPort = -1;

enum SocketNamespace {
    kAbstract = 0,
    kReserved = 1,
    kFileSystem = 2,
};

struct LocalSocketType {
    const char* name;
    int socket_namespace;
    bool available;
};

constexpr LocalSocketType kLocalSocketTypes[] = {
    {"local", kFileSystem, true},
    {"localreserved", kReserved, false},
    {"localabstract", kAbstract, true},
    {"localfilesystem", kFileSystem, true},
};

const LocalSocketType* find_local_type(const std::string& spec)
{
    for (const LocalSocketType& type : kLocalSocketTypes)
        if (StartsWith(spec, type.name) && spec[std::strlen(type.name)] == ':')
            return &type;
    return nullptr;
}

std::string after_type(const std::string& spec)
{
    return spec.substr(spec.find(':') + 1);
}

bool tcp_host_is_local(const std::string& hostname)
{
    return hostname.empty() || hostname == "localhost";
}

int refuse(std::string* error, std::string reason)
{
    *error = std::move(reason);
    return -1;
}

int refuse_unknown(const std::string& spec, std::string* error)
{
    return refuse(error, StringPrintf("unknown socket specification '%s'", spec.c_str()));
}

int connect_tcp(const std::string& spec, std::string* error)
{
    std::string host;
    int port = 0;
    if (!parse_tcp_socket_spec(spec, &host, &port, error))
        return -1;
    const int fd = tcp_host_is_local(host) ? network_loopback_client(port, SOCK_STREAM, error)
                                           : network_connect(host, port, SOCK_STREAM, 0, error);
    if (fd >= 0)
        disable_tcp_nagle(fd);
    return fd;
}

int listen_tcp(const std::string& spec, std::string* error, int* resolved_tcp_port)
{
    std::string host;
    int port = 0;
    if (!parse_tcp_socket_spec(spec, &host, &port, error))
        return -1;
    if (host.empty() && gListenAll)
        return network_inaddr_any_server(port, SOCK_STREAM, error);
    if (!tcp_host_is_local(host))
        return refuse(error, "listening on specified hostname currently unsupported");

    const int fd = network_loopback_server(port, SOCK_STREAM, error);
    if (fd >= 0 && port == 0 && resolved_tcp_port)
        *resolved_tcp_port = adb_socket_get_local_port(fd);
    return fd;
}

} // namespace

bool parse_tcp_socket_spec(const std::string& spec, std::string* hostname, int* port, std::string* error)
{
    if (!StartsWith(spec, kTcpPrefix)) {
        *error = StringPrintf("specification is not tcp: '%s'", spec.c_str());
        return false;
    }

    const std::string address = after_type(spec);
    std::string host;
    int number = kNoPort;
    if (bridge::base::ParseInt(address, &number)) {
        if (number < 0 || number > kMaxPort) {
            *error = StringPrintf("bad port number '%d'", number);
            return false;
        }
    } else if (!bridge::base::ParseNetAddress(address, &host, &number, nullptr, error)) {
        return false;
    } else if (number == kNoPort) {
        *error = StringPrintf("missing port in specification: '%s'", spec.c_str());
        return false;
    }

    if (hostname)
        *hostname = host;
    if (port)
        *port = number;
    return true;
}

bool is_socket_spec(const std::string& spec)
{
    return find_local_type(spec) || StartsWith(spec, kTcpPrefix);
}

bool is_local_socket_spec(const std::string& spec)
{
    std::string host;
    std::string error;
    return find_local_type(spec) || (parse_tcp_socket_spec(spec, &host, nullptr, &error) && tcp_host_is_local(host));
}

int socket_spec_connect(const std::string& spec, std::string* error)
{
    if (StartsWith(spec, kTcpPrefix))
        return connect_tcp(spec, error);

    const LocalSocketType* type = find_local_type(spec);
    if (!type)
        return refuse_unknown(spec, error);
    if (!type->available)
        return refuse(error, StringPrintf("socket type %s is unavailable on this platform", type->name));
    return network_local_client(after_type(spec).c_str(), type->socket_namespace, SOCK_STREAM, error);
}

int socket_spec_listen(const std::string& spec, std::string* error, int* resolved_tcp_port)
{
    if (StartsWith(spec, kTcpPrefix))
        return listen_tcp(spec, error, resolved_tcp_port);

    const LocalSocketType* type = find_local_type(spec);
    if (!type)
        return refuse_unknown(spec, error);
    if (!type->available)
        return refuse(error, StringPrintf("attempted to listen on unavailable socket type: '%s'", spec.c_str()));
    return network_local_server(after_type(spec).c_str(), type->socket_namespace, SOCK_STREAM, error);
}
