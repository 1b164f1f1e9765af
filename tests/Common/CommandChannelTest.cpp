#include "CommandBytesStream.h"
#include "SyncSocket.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>

using namespace std::string_literals;

namespace {

std::string Written(CommandBytesStream& stream)
{
    return {stream.get_ptr(), stream.get_bytes_written()};
}

// A client, and a loopback port that is ours but not yet listening.
class SyncSocket : public testing::Test {
protected:
    void SetUp() override
    {
        sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
        socklen_t size = sizeof address;
        ASSERT_EQ(bind(m_server.Get(), reinterpret_cast<sockaddr*>(&address), size), 0);
        ASSERT_EQ(getsockname(m_server.Get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
        m_port = ntohs(address.sin_port);
        m_client.Init("127.0.0.1", m_port, 60000, 60000);
    }

    void Listen() { ASSERT_EQ(listen(m_server.Get(), 1), 0); }
    UniqueFd Accept() { return UniqueFd(accept4(m_server.Get(), nullptr, nullptr, SOCK_CLOEXEC)); }

    UniqueFd m_server{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    int m_port = 0;
    CSyncSocket m_client;
};

} // namespace

TEST(CommandStream, WritesTheHeaderAndPayloadInLittleEndianOrder)
{
    CommandBytesStream start(107);
    start.Encode(0);
    EXPECT_EQ(Written(start), "\x6B\0\0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(start.get_len(), 2U);

    CommandBytesStream stream;
    stream.Encode(0); // There is no header to write to yet.
    stream.Init(0x012C);
    char raw[] = "raw";
    stream << "xyz"s << static_cast<unsigned char>(7) << 0x01020304U;
    stream.copy_byte_to(raw, 3);
    stream.Encode(0x100);
    EXPECT_EQ(Written(stream), "\x2C\x01\x0F\x01\0\0\0\0\0\0\x03\0\0\0xyz\x07\x04\x03\x02\x01raw"s);
}

TEST(CommandStream, ReadsAtTheCursorAndNeverPastTheEnd)
{
    // Readers see the room that is left after the last write: 10 bytes once the buffer has grown.
    CommandBytesStream stream(1);
    stream << 0U;
    ASSERT_EQ(stream.get_len(), 10U);
    std::memcpy(stream.get_ptr() + stream.get_bytes_written(), "\0\0\0\x02hi-\x34\x12", 10);

    std::string text;
    unsigned int tooWide = 99;
    unsigned short number = 0;
    stream >> text;
    stream.cross_length(1);
    stream.cross_length(4);
    stream >> tooWide >> number;

    EXPECT_EQ(text, "hi");
    EXPECT_EQ(tooWide, 99U);
    EXPECT_EQ(number, 0x1234);
    EXPECT_EQ(stream.get_bytes_read(), 8U);
    EXPECT_EQ(stream.get_len(), 1U);
}

TEST_F(SyncSocket, ConnectsOnItsFirstSendAndKeepsTheConnection)
{
    char buffer[8] = {};
    EXPECT_EQ(m_client.Recv(buffer, sizeof buffer), -1);
    Listen();
    ASSERT_EQ(m_client.Send("ab", 2), 2);
    ASSERT_EQ(m_client.Send("c", 1), 1);

    UniqueFd peer = Accept();
    ASSERT_EQ(recv(peer.Get(), buffer, 3, MSG_WAITALL), 3);
    EXPECT_STREQ(buffer, "abc");
    ASSERT_EQ(send(peer.Get(), "z", 1, 0), 1);
    peer.Reset();
    EXPECT_EQ(m_client.Recv(buffer, sizeof buffer), 1);
    EXPECT_EQ(m_client.Recv(buffer, sizeof buffer), 0);
}

TEST_F(SyncSocket, NeverTriesAgainAfterARefusal)
{
    EXPECT_EQ(m_client.Send("a", 1), -1);
    Listen();
    EXPECT_EQ(m_client.Send("a", 1), -1);
}

TEST_F(SyncSocket, SurvivesAPeerThatHasGone)
{
    Listen();
    ASSERT_EQ(m_client.Send("a", 1), 1);
    Accept().Reset();
    ASSERT_TRUE(WaitUntil([&] { return m_client.Send("a", 1) == -1; }));
    EXPECT_EQ(m_client.Send("a", 1), -1); // The one that would raise SIGPIPE.
}

TEST_F(SyncSocket, GivesUpOnASilentPeer)
{
    Listen();
    m_client.Init("127.0.0.1", m_port, 60000, 1000);
    ASSERT_EQ(m_client.Send("a", 1), 1);
    char byte = 0;
    EXPECT_EQ(m_client.Recv(&byte, 1), -1);
}
