/*
 * Checks how socket specifications and network addresses are parsed, and what can be connected to
 * or listened on. The parsing tests run through tables that pair an input with the expected result
 * or message. The last test opens a real loopback connection and reads its options back from the
 * kernel. Listening obeys the global gListenAll, so a test that sets it must put it back to 0.
 */
#include "UniqueFd.h"
#include "base/network.h"
#include "base/parsenetaddress.h"
#include "base/socket_spec.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

namespace {

int option_of(const UniqueFd& fd, int level, int name)
{
    // Stays -1 if the query fails, which no expectation here accepts.
    int value = -1;
    socklen_t size = sizeof value;
    getsockopt(fd.Get(), level, name, &value, &size);
    return value;
}

} // namespace

TEST(SocketSpec, TcpSpecificationGivesHostAndPortOrTheReason)
{
    // A bare port gives an empty host, hence the leading space in the expected text. Hexadecimal
    // 0x13ad is 5037, and `12ab` counts as 12 because parsing stops at the first non-digit.
    // 4294972333 is 2^32 + 5037 and would pass as 5037 if it were cut to 32 bits. Port 0 is
    // accepted alone but not after a host.
    const std::pair<const char*, const char*> cases[] = {
        {"tcp:5037", " 5037"},
        {"tcp:0x13ad", " 5037"},
        {"tcp: +5037", " 5037"},
        {"tcp:0", " 0"},
        {"tcp:localhost:65535", "localhost 65535"},
        {"tcp:[::1]:5037", "::1 5037"},
        {"tcp:host:12ab", "host 12"},
        {"tcp:65536", "bad port number '65536'"},
        {"tcp:-1", "bad port number '-1'"},
        {"tcp:host:0", "bad port number '0' in 'host:0'"},
        {"tcp:host:4294972333", "bad port number '4294972333' in 'host:4294972333'"},
        {"tcp:[::1]:", "bad port number '' in '[::1]:'"},
        {"tcp:[::1]", "bad IPv6 address '[::1]'"},
        {"tcp:localhost", "missing port in specification: 'tcp:localhost'"},
        {"tcp:", "no host in ''"},
        {"tcp:1.2.3.4:5:6", "no host in '1.2.3.4:5:6'"},
        {"udp:5037", "specification is not tcp: 'udp:5037'"},
    };
    for (const auto& [spec, expected] : cases) {
        std::string host;
        std::string error;
        int port = -1;
        const bool parsed = parse_tcp_socket_spec(spec, &host, &port, &error);
        EXPECT_EQ(parsed ? host.append(" ").append(std::to_string(port)) : error, expected);
    }
}

TEST(SocketSpec, AddressWithoutAPortKeepsTheDefault)
{
    const std::pair<const char*, const char*> cases[] = {
        {"::1", "[::1]:5555"}, {"[::1]:7", "[::1]:7"}, {"phone.lan", "phone.lan:5555"}, {"1.2.3.4:7", "1.2.3.4:7"}};
    for (const auto& [address, expected] : cases) {
        std::string host;
        std::string canonical;
        std::string error;
        // The port is both input and output: 5555 remains where the address names none. `::1` has
        // colons but no port, and gets its brackets in the canonical form.
        int port = 5555;
        EXPECT_TRUE(bridge::base::ParseNetAddress(address, &host, &port, &canonical, &error)) << error;
        EXPECT_EQ(canonical, expected);
    }
}

TEST(SocketSpec, OnlyLoopbackTcpCanBeOpened)
{
    // Both calls fail for each entry; an empty message means that the function gave no reason. A
    // specification can be known and still be neither local nor usable.
    const struct {
        const char* spec;
        bool known;
        bool local;
        const char* connect_error;
        const char* listen_error;
    } cases[] = {
        {"tcp:127.0.0.1:5037", true, false, "", "listening on specified hostname currently unsupported"},
        {"tcp:-1", true, false, "bad port number '-1'", "bad port number '-1'"},
        {"localabstract:x", true, true, "", ""},
        {"local:x", true, true, "", ""},
        {"localreserved:x", true, true, "socket type localreserved is unavailable on this platform",
         "attempted to listen on unavailable socket type: 'localreserved:x'"},
        {"local", false, false, "unknown socket specification 'local'", "unknown socket specification 'local'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        std::string connect_error;
        std::string listen_error;
        EXPECT_EQ(is_socket_spec(c.spec), c.known);
        EXPECT_EQ(is_local_socket_spec(c.spec), c.local);
        EXPECT_EQ(socket_spec_connect(c.spec, &connect_error), -1);
        EXPECT_EQ(socket_spec_listen(c.spec, &listen_error), -1);
        EXPECT_EQ(connect_error, c.connect_error);
        EXPECT_EQ(listen_error, c.listen_error);
    }

    std::string error;
    // With gListenAll set, even `tcp:0`, which the next test opens, is refused.
    gListenAll = 1;
    EXPECT_EQ(socket_spec_listen("tcp:0", &error), -1);
    gListenAll = 0;
}

TEST(SocketSpec, ClientReachesAListenerOnTheChosenPort)
{
    std::string error;
    int port = 0;
    // Port 0 lets the system pick a free port, which comes back through `port`. No accept is
    // needed, since the kernel completes the connection while it waits in the listener's queue.
    const UniqueFd listener(socket_spec_listen("tcp:0", &error, &port));
    const std::string spec = "tcp:localhost:" + std::to_string(port);
    const UniqueFd client(socket_spec_connect(spec, &error));
    ASSERT_TRUE(client) << error;
    EXPECT_TRUE(is_local_socket_spec(spec));
    EXPECT_EQ(fcntl(listener.Get(), F_GETFD), FD_CLOEXEC);
    EXPECT_EQ(fcntl(client.Get(), F_GETFD), FD_CLOEXEC);
    EXPECT_EQ(option_of(client, IPPROTO_TCP, TCP_NODELAY), 1);

    EXPECT_TRUE(set_tcp_keepalive(client.Get(), 7));
    EXPECT_EQ(option_of(client, IPPROTO_TCP, TCP_KEEPINTVL), 7);
    EXPECT_EQ(option_of(client, IPPROTO_TCP, TCP_KEEPCNT), 10);
    EXPECT_TRUE(set_tcp_keepalive(client.Get(), 0));
    EXPECT_EQ(option_of(client, SOL_SOCKET, SO_KEEPALIVE), 0);
}
