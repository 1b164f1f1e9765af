#include "ServerTest.h"
#include "TestSupport.h"
#include "base/fatal.h"
#include "base/network.h"
#include "server/device_tracker.h"
#include "server/transport_io.h"
#include "server/transport_local.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

using namespace std::string_literals;
using testing::MatchesRegex;

namespace {

using Transports = ServerTest;

void echo(const apacket& p, atransport* t)
{
    UniquePacket reply = make_packet(p.msg.command, p.msg.arg1, p.msg.arg0);
    reply->msg.data_length = p.msg.data_length;
    std::memcpy(reply->data, p.data, p.msg.data_length);
    send_packet(reply.release(), t);
}

std::function<void(atransport*)> as(TransportType type, ConnectionState state)
{
    return [=](atransport* t) {
        t->type = type;
        t->connection_state = state;
    };
}

// The serial of the transport that is chosen, or else the reason, with a '?' if it is ambiguity.
std::string choice(TransportType type, const char* serial = nullptr)
{
    bool ambiguous = false;
    std::string error;
    const atransport* t = acquire_one_transport(type, serial, &ambiguous, &error);
    EXPECT_EQ(t != nullptr, error == "success");
    return t ? t->serial : error + (ambiguous ? "?" : "");
}

struct Emulator {
    UniqueFd Accept() const { return UniqueFd(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC)); }

    UniqueFd listener{network_loopback_server(0, SOCK_STREAM, nullptr)};
    int port = adb_socket_get_local_port(listener.Get());
    std::string serial = "emulator-" + std::to_string(port - 1);
};

} // namespace

TEST_F(Transports, PacketsTravelBothWaysUntilThePeerGoes)
{
    const size_t threads = CountThreads();
    const size_t descriptors = CountDescriptors();
    int disconnects = 0;
    adisconnect counted = {[](void* count, atransport*) { ++*static_cast<int*>(count); }, &disconnects};
    adisconnect withdrawn = counted;
    UniqueFd device = Attach("phone", [&](atransport* t) {
        on_packet = echo;
        t->AddDisconnect(&counted);
        t->AddDisconnect(&withdrawn);
        t->RemoveDisconnect(&withdrawn);
    });

    write_all(device.Get(), "PING\7\0\0\0\5\0\0\0\3\0\0\0\2\1\0\0\xaf\xb6\xb1\xb8\1\2\xff"s);
    EXPECT_EQ(read_bytes(device.Get(), 27), "PING\5\0\0\0\7\0\0\0\3\0\0\0\2\1\0\0\xaf\xb6\xb1\xb8\1\2\xff"s);

    const std::string largest = wire_packet("DATA", 1, 1, std::string(262144, '\xfe'));
    write_all(device.Get(), largest);
    EXPECT_EQ(read_bytes(device.Get(), largest.size()), largest);

    // The answers to these have nowhere to go.
    shutdown(device.Get(), SHUT_RD);
    write_all(device.Get(), wire_packet("PING", 0, 0, "") + wire_packet("PING", 0, 0, ""));
    device.Reset();
    EXPECT_TRUE(wait_for_listing(""));
    OnMainThread([&] { EXPECT_EQ(disconnects, 1); });
    EXPECT_EQ(CountDescriptors(), descriptors);
    EXPECT_TRUE(WaitUntil([&] { return CountThreads() == threads; }));
}

TEST_F(Transports, WrongMagicChecksumOrLengthEndsTheLink)
{
    const auto with = [](size_t offset, const std::string& bytes) {
        return wire_packet("PING", 0, 0, "abc").replace(offset, bytes.size(), bytes);
    };
    OnMainThread([&] { on_packet = [](const apacket&, atransport*) { ADD_FAILURE() << "delivered"; }; });

    for (const std::string& bytes :
         {with(20, "x"), with(16, "x"), with(12, "\xff\xff\xff\xff"), wire_packet("PING", 0, 0, std::string(4097, 'x')),
          wire_packet("SYNC", 0, 0, "")}) {
        const UniqueFd device = Attach("phone", [](atransport* t) { t->update_version(kProtocolVersion, 4096); });
        write_all(device.Get(), bytes);
        EXPECT_EQ(read_to_end(device.Get()), "");
        ASSERT_TRUE(wait_for_listing(""));
    }
}

TEST_F(Transports, KickFreesAWriterThatADeafDeviceHoldsUp)
{
    const UniqueFd other = Attach("other");
    const UniqueFd deaf = Attach("deaf", [](atransport* t) {
        for (int i = 0; i < 8; ++i) {
            UniquePacket packet = make_packet(kCommandAuth, 0);
            packet->msg.data_length = MAX_PAYLOAD;
            std::memset(packet->data, 0, MAX_PAYLOAD);
            send_packet(packet.release(), t);
        }
    });
    EXPECT_EQ(read_bytes(deaf.Get(), 4), "AUTH");

    atransport* t = find_transport("deaf");
    kick_transport(t);
    EXPECT_TRUE(wait_for_listing("other\toffline\n"));
    kick_transport(t);
    EXPECT_THROW(send_packet(get_apacket(), nullptr), FatalError);
}

TEST_F(Transports, SerialIsTakenOnceAndMadeUpIfMissing)
{
    const UniqueFd device = Attach("phone");
    SocketPair link;
    EXPECT_EQ(register_socket_transport(link.ours.Get(), "phone", 5555, 1), -1);
    EXPECT_EQ(find_emulator_transport_by_adb_port(5555), nullptr);

    EXPECT_EQ(register_socket_transport(link.ours.Release(), nullptr, 0, 0), 0);
    EXPECT_TRUE(WaitUntil([] { return list_transports(false) != "phone\toffline\n"; }));
    EXPECT_THAT(list_transports(false), MatchesRegex("T-0x[0-9a-f]+\toffline\nphone\toffline\n"));
}

TEST_F(Transports, ListingsNameStateAndKnownDetails)
{
    const UniqueFd nameless = Attach("", as(TransportType_Usb, ConnectionState_Sideload));
    const UniqueFd phone = Attach("phone", [](atransport* t) {
        t->connection_state = ConnectionState_Device;
        t->devpath = "usb:1-2";
        t->model = "Big One-2";
        t->device = "big-one";
    });
    EXPECT_EQ(list_transports(false), "phone\tdevice\n(no serial number)\tsideload\n");
    EXPECT_EQ(list_transports(true), "phone                  device usb:1-2 model:Big_One_2 device:big-one\n"
                                     "(no serial number)     sideload\n");
}

TEST_F(Transports, TrackerHearsOfEveryChangeUntilItIsWrittenTo)
{
    UniqueFd tracker;
    OnMainThread([&] { tracker = create_device_tracker(); });
    EXPECT_EQ(read_bytes(tracker.Get(), 4), "0000");
    Attach("phone").Reset();
    EXPECT_EQ(read_bytes(tracker.Get(), 22), "000ephone\toffline\n0000");

    write_all(tracker.Get(), "x");
    EXPECT_EQ(read_to_end(tracker.Get()), "");
}

TEST_F(Transports, OneUsableTransportIsChosenOrTheReasonGiven)
{
    EXPECT_EQ(choice(TransportType_Usb), "no devices found");
    EXPECT_EQ(choice(TransportType_Local), "no emulators found");
    EXPECT_EQ(choice(TransportType_Any), "no devices/emulators found");
    EXPECT_EQ(choice(TransportType_Any, "x"), "device 'x' not found");

    const UniqueFd locked = Attach("locked", as(TransportType_Usb, ConnectionState_NoPermissions));
    const UniqueFd first = Attach("host:1", as(TransportType_Local, ConnectionState_Device));
    EXPECT_EQ(choice(TransportType_Any), "host:1");
    EXPECT_THAT(choice(TransportType_Usb), MatchesRegex("insufficient permissions for device(: .*udev.*)?\\.\n"
                                                        "See \\[https://.+] for more information\\."));

    const ScopedEnv vendor_keys("ADB_VENDOR_KEYS", std::nullopt);
    const UniqueFd second = Attach("host:2", as(TransportType_Local, ConnectionState_Offline));
    const UniqueFd cable = Attach("cable", as(TransportType_Usb, ConnectionState_Unauthorized));
    EXPECT_EQ(choice(TransportType_Any), "more than one device/emulator?");
    EXPECT_EQ(choice(TransportType_Local), "more than one emulator?");
    EXPECT_EQ(choice(TransportType_Local, "host"), "more than one device?");
    EXPECT_EQ(choice(TransportType_Usb, "host:1"), "host:1");
    EXPECT_EQ(choice(TransportType_Any, "host:2"), "device offline");
    EXPECT_EQ(choice(TransportType_Usb), "device unauthorized.\nThis adb server's $ADB_VENDOR_KEYS is not set\n"
                                         "Try 'adb kill-server' if that seems wrong.\n"
                                         "Otherwise check for a confirmation dialog on your device.");
}

TEST_F(Transports, EmulatorIsConnectedOnceAndAgainAfterItDropsOut)
{
    const Emulator emulator;
    const auto is_listed = [&] { return find_transport(emulator.serial.c_str()) != nullptr; };
    const ScopedEnv host("ADBHOST", "elsewhere");
    EXPECT_FALSE(local_connect(emulator.port));

    const ScopedEnv no_host("ADBHOST", std::nullopt);
    ASSERT_TRUE(local_connect(emulator.port));
    UniqueFd link = emulator.Accept();
    EXPECT_FALSE(local_connect(emulator.port));
    ASSERT_TRUE(WaitUntil(is_listed));
    EXPECT_EQ(find_emulator_transport_by_console_port(emulator.port - 1), find_transport(emulator.serial.c_str()));

    const UniqueFd phone = Attach("phone:5555");
    kick_all_tcp_devices();
    EXPECT_TRUE(wait_for_listing(emulator.serial + "\toffline\n"));

    link.Reset();
    ASSERT_TRUE(wait_for_listing(""));
    local_init(5555);
    link = emulator.Accept();
    EXPECT_TRUE(WaitUntil(is_listed));
    local_shutdown();
}

TEST(Transport, NothingRunsOrIsWatchedUntilItIsStarted)
{
    EXPECT_EQ(fdevent_installed_count(), 0U);
    // By name rather than by number, since a sanitizer may have a thread of its own.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        EXPECT_EQ(ReadFile(task.path() / "comm"), ReadFile("/proc/self/comm"));
}

TEST(Transport, SixteenEmulatorsFitAndAKickFreesASlot)
{
    atransport transports[17];
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(init_socket_transport(&transports[i], -1, 100 + i, 1), 0);
        EXPECT_EQ(init_socket_transport(&transports[16], -1, 100 + i, 1), -1);
    }
    EXPECT_EQ(init_socket_transport(&transports[16], -1, 200, 1), -1);
    transports[3].Kick();
    EXPECT_EQ(get_available_local_transport_index(), 3);
    for (atransport& t : transports)
        t.Kick();
}

TEST(Transport, MatchesItsSerialAddressAndDetails)
{
    atransport t;
    t.serial = "phone.lan:5555";
    t.model = "Big One";
    t.devpath = "usb:1-2";
    EXPECT_FALSE(t.MatchesTarget("phone.lan"));

    t.type = TransportType_Local;
    for (const char* target :
         {"phone.lan:5555", "phone.lan", "tcp:phone.lan", "udp:phone.lan:5555", "usb:1-2", "model:Big_One"})
        EXPECT_TRUE(t.MatchesTarget(target)) << target;
    for (const char* target : {"phone.lan:5556", "phone", "", "product:", "model:Big One", "device:Big_One"})
        EXPECT_FALSE(t.MatchesTarget(target)) << target;
}

TEST(Transport, TakesOnTheDevicesFeaturesAndLowerLimits)
{
    atransport t;
    t.update_version(0x02000000, 1 << 20);
    EXPECT_EQ(t.get_protocol_version(), 0x01000000);
    EXPECT_EQ(t.get_max_payload(), 262144U);

    t.SetFeatures("a,b");
    t.SetFeatures("b,c");
    EXPECT_FALSE(t.has_feature("a"));
    EXPECT_TRUE(t.has_feature("c"));

    t.connection_state = ConnectionState_NoPermissions;
    EXPECT_THAT(t.connection_state_name(), MatchesRegex("no permissions( \\(.*udev.*\\))?; see \\[https://.+]"));
    t.connection_state = static_cast<ConnectionState>(8);
    EXPECT_EQ(t.connection_state_name(), "unknown");
}
