#include "BridgeTest.h"
#include "CoreTestSupport.h"
#include "ScriptedPeer.h"
#include "base/network.h"
#include "protocol/adb_client.h"
#include "protocol/adb_version.h"

#include <gmock/gmock.h>

#include <thread>

#include <netinet/in.h>

using namespace std::string_literals;
using testing::HasSubstr;

namespace {

ScriptedPeer::Script answering(const std::string& request, const std::string& reply)
{
    return [=](PeerConnection& c) {
        c.ExpectRequest(request);
        c.Send(reply);
    };
}

// A port that refuses connections, and that no other test can take meanwhile.
class ServerAbsent : public testing::Test {
protected:
    ServerAbsent()
    {
        const sockaddr_in any_port = {AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
        EXPECT_EQ(bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&any_port), sizeof any_port), 0);
        spec = "tcp:" + std::to_string(adb_socket_get_local_port(m_socket.Get()));
        adb_set_socket_spec(spec.c_str());
    }

    TempDir dir;
    std::string spec;
    std::string error;

private:
    ScopedWorkingDirectory m_working_directory{dir.Path()};
    UniqueFd m_socket{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
};

} // namespace

TEST(HostRequests, DeviceServicesArePrecededByASwitch)
{
    const struct {
        TransportType type;
        const char* serial;
        const char* service;
        const char* switch_bytes;
    } cases[] = {
        {TransportType_Host, "X", "shell:ls", "0010host:transport:X"},
        {TransportType_Usb, nullptr, "shell:ls", "0012host:transport-usb"},
        {TransportType_Local, nullptr, "shell:ls", "0014host:transport-local"},
        {static_cast<TransportType>(9), nullptr, "shell:ls", "0008host:???"},
        {TransportType_Host, nullptr, "shell:ls", ""},
        {TransportType_Any, nullptr, "host:reconnect", "0012host:transport-any"},
        {TransportType_Any, "X", "host-serial:X:features", ""},
    };
    ScriptedPeer peer;
    for (const auto& c : cases) {
        peer.Then([c](PeerConnection& connection) {
            if (*c.switch_bytes) {
                connection.Expect(c.switch_bytes);
                connection.Send("OKAY");
            }
            answering(c.service, "OKAYstream")(connection);
        });
        std::string error;
        adb_set_transport(c.type, nullptr);
        EXPECT_EQ(read_to_end(UniqueFd(_adb_connect(c.service, c.serial, &error)).Get()), "stream") << error;
    }
}

TEST(HostRequests, ReconnectWaitsForNoStatus)
{
    ScriptedPeer peer;
    peer.Then([](PeerConnection& c) {
        answering("host:transport:X", "OKAY")(c);
        c.ExpectRequest("reconnect");
    });
    std::string error;
    EXPECT_TRUE(UniqueFd(_adb_connect("reconnect", "X", &error))) << error;
}

TEST(HostRequests, RefusalGivesTheReasonAndClosesTheSocket)
{
    const std::pair<const char*, const char*> cases[] = {
        {"FAIL0004gone", "gone"},
        {"FAIL000aabc", "protocol fault (couldn't read status message): Success"},
        {"OK", "protocol fault (couldn't read status): Success"},
        {"OKA\x80", "protocol fault (status 4f 4b 41 ffffff80?!)"},
    };
    const size_t descriptors = CountDescriptors();
    for (const auto& [reply, expected] : cases) {
        ScriptedPeer peer;
        peer.Then(answering("host:transport:X", reply));
        std::string error;
        EXPECT_EQ(_adb_connect("shell:ls", "X", &error), -1);
        EXPECT_EQ(error, expected);
    }
    EXPECT_EQ(CountDescriptors(), descriptors);
}

TEST(HostRequests, ServiceOfImpossibleLengthIsNeverSent)
{
    ScriptedPeer peer;
    peer.Then([](PeerConnection& c) { c.ExpectEnd(); });
    const std::pair<std::string, const char*> cases[] = {
        {"", "bad service name length (0)"},
        {"host" + std::string(4093, 'x'), "bad service name length (4097)"},
        {"host" + std::string(4092, 'x'), "write failure during connection: Message too long"},
    };
    for (const auto& [service, expected] : cases) {
        std::string error;
        EXPECT_EQ(_adb_connect(service, nullptr, &error), -1);
        EXPECT_EQ(error, expected);
    }
}

TEST(HostRequests, ProbeAcceptsAnyVersionAndAServerThatHasNone)
{
    const std::pair<const char*, std::string> cases[] = {
        {"OKAY00040024", ""},
        {"OKAY0004ffff", ""},
        {"FAIL0014unknown host service", ""},
        {"OKAY0002zz", "cannot parse version string: zz"},
        {"FAIL0004busy", "busy"},
    };
    for (const auto& [probe_reply, expected_error] : cases) {
        ScriptedPeer peer;
        peer.Then(answering("host:version", probe_reply));
        if (expected_error.empty())
            peer.Then(answering("host:devices", "OKAY0003one"));

        std::string reply = "before";
        std::string error;
        const bool answered = adb_query("host:devices", &reply, &error, nullptr);
        EXPECT_EQ(answered ? "" : error, expected_error);
        EXPECT_EQ(reply, answered ? "one" : "before");
    }
}

TEST(HostRequests, CommandNeedsItsSecondStatus)
{
    ScriptedPeer peer;
    peer.ThenHostRequest("host:a", "OKAYOKAY");
    peer.ThenHostRequest("host:b", "OKAYFAIL0002no");
    const Printed printed = CapturePrinted([] {
        EXPECT_TRUE(adb_command("host:a", nullptr));
        EXPECT_FALSE(adb_command("host:b", nullptr));
    });
    EXPECT_EQ(printed.err, "error: no\n");
}

TEST(HostRequests, FeatureIsUsableOnlyIfBothSidesHaveIt)
{
    ScriptedPeer peer;
    peer.ThenHostRequest("host-serial:S:features", "OKAY0010shell_v2,stat_v2");
    peer.ThenHostRequest("host-usb:features", "FAIL0004none");

    FeatureSet features;
    std::string error;
    adb_set_transport(TransportType_Usb, nullptr);
    EXPECT_TRUE(adb_get_feature_set(&features, &error, "S"));
    EXPECT_THAT(FeatureSetToString(features), testing::AnyOf("shell_v2,stat_v2", "stat_v2,shell_v2"));
    EXPECT_TRUE(CanUseFeature(features, kFeatureShell2));
    EXPECT_FALSE(CanUseFeature(features, kFeatureCmd));
    EXPECT_FALSE(CanUseFeature(features, "stat_v2"));

    EXPECT_FALSE(adb_get_feature_set(&features, &error, nullptr));
    EXPECT_THAT(features, testing::IsEmpty());
    EXPECT_THAT(StringToFeatureSet(""), testing::IsEmpty());
    adb_set_transport(TransportType_Any, nullptr);
}

TEST(HostRequests, SettingsSurviveAnotherThreadAndAnOverlongSpecification)
{
    ScriptedPeer peer;
    peer.ThenService("shell:", [](PeerConnection&) {});
    std::thread([] {
        EXPECT_TRUE(adb_set_socket_spec(std::string(99, 'x').c_str()));
        adb_set_transport(TransportType_Host, nullptr);
    }).join();
    EXPECT_FALSE(adb_set_socket_spec(std::string(100, 'x').c_str()));

    std::string error;
    EXPECT_TRUE(UniqueFd(adb_connect("shell:", nullptr, &error))) << error;
}

TEST(HostRequests, VersionHasTwoLines)
{
    EXPECT_EQ(adb_version(), "Debug Bridge version 1.0.37\nRevision 0\n");
}

TEST(ServerLaunch, StartedServerServesAndEndsWithItsStage)
{
    const TempDir folder;
    const ScopedWorkingDirectory working_directory(folder.Path());
    std::optional<StandinBridge> bridge(std::in_place);
    bridge->InstallInto(folder.Path());
    adb_set_socket_spec(("tcp:" + std::to_string(bridge->Port())).c_str());

    std::string reply;
    std::string error;
    ASSERT_EQ(adb_connect("host:start-server", nullptr, &error), 0) << error;
    ASSERT_TRUE(WaitUntil([&] { return bridge->ServerPid() != 0; }));
    EXPECT_TRUE(adb_query("host:KorvexAdb", &reply, &error, nullptr)) << error;
    EXPECT_EQ(reply, kStandinBridgeIdentity);

    // The link goes with the process, whenever init gets round to collecting it.
    const std::string executable = "/proc/" + std::to_string(bridge->ServerPid()) + "/exe";
    ASSERT_EQ(access(executable.c_str(), F_OK), 0);
    bridge.reset();
    EXPECT_TRUE(WaitUntil([&] { return access(executable.c_str(), F_OK) != 0; }));
}

TEST_F(ServerAbsent, ServerIsStartedFromTheWorkingDirectory)
{
    // A shell takes the first of the server's arguments for the name of its script.
    ASSERT_EQ(symlink("/bin/sh", "Tavrosd"), 0);
    WriteFile(dir / "fork-server", "cat /proc/$$/cmdline >seen\n"
                                   "test -p /dev/stderr && echo pipe >>seen\n"
                                   "exec mv seen report\n");

    const Printed printed = CapturePrinted([&] { EXPECT_EQ(adb_connect("host:start-server", nullptr, &error), 0); });
    EXPECT_EQ(printed.err, "");
    ASSERT_TRUE(WaitUntil([&] { return PathExists(dir / "report"); }));
    EXPECT_EQ(ReadFile(dir / "report"), "adb\0fork-server\0server\0pipe\n"s);
}

TEST_F(ServerAbsent, RequestFailsAfterOneStartThatBringsNoServer)
{
    const Printed printed = CapturePrinted([&] { EXPECT_EQ(adb_connect("host:devices", "S", &error), -2); });
    EXPECT_EQ(error, "cannot connect to daemon at " + spec + ": ");
    EXPECT_EQ(printed.err, "** daemon still not running\n");
    EXPECT_EQ(printed.out, "_adb_connect: host:version, __adb_server_socket_spec:" + spec + ", __adb_serial:S\n" +
                               "adb_connect: service host:devices\n" + "* daemon not running. starting it now at " +
                               spec + " *\n" + "path:" + dir / "Tavrosd-----------------------------\n" +
                               "* daemon started successfully *\n" +
                               "_adb_connect: host:devices, __adb_server_socket_spec:" + spec + ", __adb_serial:S\n");
}

TEST_F(ServerAbsent, StartThatFailsIsReported)
{
    ASSERT_EQ(rmdir(dir.Path().c_str()), 0);
    const Printed printed = CapturePrinted([&] { EXPECT_EQ(adb_connect("host:start-server", nullptr, &error), -1); });
    EXPECT_EQ(error, "cannot connect to daemon");
    EXPECT_EQ(printed.err, "* failed to start daemon *\n");
}

TEST_F(ServerAbsent, NoServerIsStartedForAnotherHost)
{
    adb_set_socket_spec("tcp:otherhost:5037");
    const Printed printed = CapturePrinted([&] { EXPECT_EQ(adb_connect("host:devices", nullptr, &error), -2); });
    EXPECT_EQ(printed.err, "** Cannot start server on remote host\n");
    EXPECT_THAT(printed.out, testing::Not(HasSubstr("starting it now")));
}
