#include "CoreTestSupport.h"
#include "base/adb_utils.h"
#include "protocol/adb_io.h"
#include "protocol/shell_service_protocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace std::string_literals;

namespace {

// A socket on which `bytes` arrive, and then the end of the stream.
UniqueFd delivering(const std::string& bytes)
{
    SocketPair pair;
    write_all(pair.theirs.Get(), bytes);
    return std::move(pair.ours);
}

} // namespace

TEST(HostFraming, TextsGoOutBehindTheirLengthOrNotAtAll)
{
    SocketPair pair;
    const int fd = pair.ours.Get();
    EXPECT_FALSE(SendProtocolString(fd, std::string(4093, 'x')));
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_TRUE(SendProtocolString(fd, std::string(4092, 'x')));
    EXPECT_TRUE(SendProtocolString(fd, "a\0b"s));
    EXPECT_TRUE(SendOkay(fd));
    EXPECT_TRUE(SendFail(fd, "no"));
    EXPECT_TRUE(WriteFdFmt(fd, "<%d>", 7));
    pair.ours.Reset();
    EXPECT_EQ(read_to_end(pair.theirs.Get()), "0ffc" + std::string(4092, 'x') + "0003a\0bOKAYFAIL0002no<7>"s);
}

TEST(HostFraming, TruncatedOrSenselessTextFails)
{
    const std::string garbled = "protocol fault (couldn't read status length): Protocol error";
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"000A0123456789rest", "0123456789", ""},
        {"0000", "", ""},
        {"ffff" + std::string(65535, 'x'), std::string(65535, 'x'), ""},
        {"0005abc", "abc\0\0"s, "protocol fault (couldn't read status message): Success"},
        {"00", "before", "protocol fault (couldn't read status length): Success"},
        {"-001x", "before", garbled},
        {"1zzzx", "before", garbled},
    };
    for (const auto& [wire, expected_text, expected_error] : cases) {
        std::string text = "before";
        std::string error;
        EXPECT_EQ(ReadProtocolString(delivering(wire).Get(), &text, &error), expected_error.empty());
        EXPECT_EQ(text, expected_text);
        EXPECT_EQ(error, expected_error);
    }
}

TEST(HostFraming, WriteOutlastsAFullNonBlockingSocketButNotThePeer)
{
    SocketPair pair;
    const std::string bytes = std::string(1 << 20, 'x') + "end";
    std::string received;
    std::thread reader([&] { received = read_bytes(pair.theirs.Get(), bytes.size()); });
    EXPECT_TRUE(set_file_block_mode(pair.ours.Get(), false));
    EXPECT_TRUE(WriteFdExactly(pair.ours.Get(), bytes));
    reader.join();
    EXPECT_EQ(received, bytes);

    const auto handler = std::signal(SIGPIPE, SIG_IGN);
    pair.theirs.Reset();
    EXPECT_FALSE(WriteFdExactly(pair.ours.Get(), "x"));
    EXPECT_EQ(errno, 0);
    std::signal(SIGPIPE, handler);
}

TEST(HostFraming, PeerThatTalksOnInsteadOfClosingIsCutOff)
{
    EXPECT_TRUE(ReadOrderlyShutdown(delivering("").Get()));

    const SocketPair pair;
    write_all(pair.theirs.Get(), "more");
    EXPECT_FALSE(ReadOrderlyShutdown(pair.ours.Get()));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(read_to_end(pair.ours.Get()), "");
}

TEST(ShellPackets, AreWrittenAsIdLengthAndData)
{
    SocketPair pair;
    const auto protocol = std::make_unique<ShellProtocol>(pair.ours.Get());
    std::fill_n(protocol->data(), 258, 'x');
    EXPECT_TRUE(protocol->Write(ShellProtocol::kStdin, 258));
    EXPECT_FALSE(protocol->Write(ShellProtocol::kStdin, protocol->data_capacity() + 1));
    EXPECT_TRUE(protocol->Write(ShellProtocol::kCloseStdin, 0));
    pair.ours.Reset();
    EXPECT_EQ(read_to_end(pair.theirs.Get()), "\0\2\1\0\0"s + std::string(258, 'x') + "\4\0\0\0\0"s);
}

TEST(ShellPackets, OneLargerThanTheBufferArrivesInPieces)
{
    SocketPair pair;
    const std::string large = std::string(299999, 'a') + "z";
    std::thread device([&] {
        write_all(pair.theirs.Get(), "\2\xe0\x93\4\0"s + large + "\1\0\0\0\0"s + "\3\1\0\0\0\7"s);
        pair.theirs.Reset();
    });

    const auto protocol = std::make_unique<ShellProtocol>(pair.ours.Get());
    EXPECT_EQ(protocol->id(), -1);
    std::vector<std::pair<int, std::string>> pieces;
    while (protocol->Read())
        pieces.emplace_back(protocol->id(), std::string(protocol->data(), protocol->data_length()));
    device.join();
    EXPECT_EQ(pieces, (decltype(pieces){{2, large.substr(0, 262139)}, {2, large.substr(262139)}, {1, ""}, {3, "\7"}}));
}

TEST(ShellPackets, OneCutShortIsNotDelivered)
{
    for (const std::string& wire : {"\1\2\0"s, "\1\2\0\0\0x"s, "\1\xff\xff\xff\xffx"s})
        EXPECT_FALSE(std::make_unique<ShellProtocol>(delivering(wire).Get())->Read());
}
