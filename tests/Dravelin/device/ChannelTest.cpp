#include "DeviceTest.h"
#include "USBDevice.h"
#include "UniqueFd.h"
#include "filesystem/FileContent.h"

#include <arpa/inet.h>
#include <sys/socket.h>

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

constexpr int kServicePort = 22281;
constexpr int kHttpPort = 22283;

/// A loopback address that no other test process has, since the companion's ports are fixed.
std::string OwnAddress()
{
    const in_addr address{htonl(0x7F800000U | static_cast<std::uint32_t>(getpid()))};
    return inet_ntoa(address);
}

class PhonePort {
public:
    explicit PhonePort(int port) : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        const sockaddr_in address{AF_INET, htons(port), {inet_addr(OwnAddress().c_str())}, {}};
        const int on = 1;
        setsockopt(m_socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        EXPECT_EQ(bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_socket.Get(), SOMAXCONN), 0);
    }

    /// What each connection since the last call has brought.
    std::vector<std::string> Take() const
    {
        std::vector<std::string> messages;
        while (const UniqueFd connection{accept4(m_socket.Get(), nullptr, nullptr, SOCK_CLOEXEC)})
            ReadAll(connection.Get(), messages.emplace_back());
        return messages;
    }

private:
    UniqueFd m_socket;
};

using Channel = DeviceTest;

TEST_F(Channel, PostsTheEncodedArgumentToThePhone)
{
    net->AlwaysAnswer("401");
    EXPECT_EQ(device->SendSimpleCommand(CommandType_GetSMS, R"({"Limit":-1,"Start":0})", out), 0);
    EXPECT_EQ(out, "401");
    const Request request = net->requests.All().at(0);
    EXPECT_EQ(request.url, "http://192.168.1.5:22283/msg");
    EXPECT_EQ(request.body, "type=41&data=%7B%22Limit%22%3A%2D1%2C%22Start%22%3A0%7D");
    EXPECT_EQ(request.timeout, -1);
}

TEST_F(Channel, DownloadsCarryTheArgumentTwiceAndNeverReconnect)
{
    const TempDir folder;
    const LogCapture log;
    net->AlwaysAnswer("", 56);
    EXPECT_EQ(device->InterHttpFile(CommandType_GetPhotoShortcut, R"({"ID":"a b"})", folder / "thumb"), 5056);
    ASSERT_THAT(net->requests.All(), SizeIs(1));
    const Request request = net->requests.All()[0];
    EXPECT_EQ(request.url, "http://192.168.1.5:22283/file?type=35&data=%7B%22ID%22%3A%22a%20b%22%7D");
    EXPECT_EQ(request.localPath, folder / "thumb");
    EXPECT_THAT(net->TakeCommands(), ElementsAre(R"(35 {"ID":"a b"})"));
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(Channel, AMissingOrThrowingServiceIsAFailure)
{
    net->answer = [](const Request&) -> Answer { throw 42; };
    EXPECT_EQ(device->GetBatteryState(out), -1);
    device->SetNetAccessEvent({});
    EXPECT_EQ(device->GetBatteryState(out), -1);
    EXPECT_EQ(device->InterHttpFile(CommandType_GetAPPIcon, "", "unused"), -1);
    EXPECT_THAT(net->requests.All(), SizeIs(1));
}

TEST_F(Channel, TheDescriptorDecidesModeAndIdentity)
{
    const auto usb = MakeDevice(net, "");
    Korvex_ConnectMode mode{};
    device->GetConnectMode(mode);
    EXPECT_EQ(mode, 1);
    usb->GetConnectMode(mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(usb->BaseAddress(), "http://127.0.0.1:-1");

    Korvex_DevicePlatform platform{};
    usb->GetPlatform(platform);
    EXPECT_EQ(platform, 1);

    std::string id;
    device->GetIdentify(id);
    EXPECT_THAT(id, testing::MatchesRegex("[0-9A-F]{32}"));
    EXPECT_EQ(device->GetDeviceIdentify(out), 0);
    EXPECT_EQ(out, id);
    usb->GetIdentify(out);
    EXPECT_NE(out, id);
}

TEST(Descriptor, TheUniqueIdIsTheDigestOfTheSerialAlone)
{
    USBDevice descriptor; // The digests are those of RFC 1321.
    EXPECT_EQ(descriptor.GetUniqueDeviceID(), "D41D8CD98F00B204E9800998ECF8427E");
    descriptor.m_serial = "abc";
    descriptor.m_ip = descriptor.m_adbSerial = descriptor.m_phoneId = "other";
    EXPECT_EQ(descriptor.GetUniqueDeviceID(), "900150983CD24FB0D6963F7D28E17F72");
}

class WifiConnection : public DeviceTest {
protected:
    WifiConnection() { device = MakeDevice(net, OwnAddress()); }

    /// The next requests meet these transport results, one each.
    void FailInTurn(std::vector<int> errors)
    {
        net->requests.Take();
        net->answer = [errors, next = 0U](const Request&) mutable { return Answer{"", errors.at(next++)}; };
    }
};

TEST_F(WifiConnection, SendsBothStartCommandsOrSaysWhichFailed)
{
    const LogCapture log;
    {
        const PhonePort http(kHttpPort);
        EXPECT_EQ(device->ConnectToDevice(progress, userText), 3000);
        EXPECT_THAT(http.Take(), IsEmpty());
    }
    const PhonePort service(kServicePort);
    EXPECT_EQ(device->ConnectToDevice(progress, userText), 3001);
    service.Take();

    const PhonePort http(kHttpPort);
    EXPECT_EQ(device->ConnectToDevice(progress, userText), 0);
    EXPECT_THAT(service.Take(), ElementsAre("\x6B\0\0\0\0\0\0\0\0\0"s));
    EXPECT_THAT(http.Take(), ElementsAre("\x2C\0\0\0\0\0\0\0\0\0"s));
    EXPECT_THAT(progress->reports.All(), IsEmpty());
    EXPECT_THAT(log.Lines(),
                ElementsAre("android device connecttodevice begin", "send CommandType_StartMobileService fail",
                            "android device connecttodevice begin", "send CommandType_QRCodeConnect fail",
                            "android device connecttodevice begin", "android device connecttodevice end"));
}

TEST_F(WifiConnection, ALostConnectionIsRenewedOnceAndTheRequestSentAgain)
{
    const PhonePort service(kServicePort);
    const PhonePort http(kHttpPort);
    const struct {
        std::vector<int> errors;
        int result;
    } cases[] = {{{7, 0}, 0}, {{55, 0}, 0}, {{56, 0}, 0}, {{56, 7}, 5007}, {{28}, 5028}, {{52}, 5052}};
    for (const auto& [errors, result] : cases) {
        SCOPED_TRACE(errors[0]);
        FailInTurn(errors);
        EXPECT_EQ(device->InterHttpPost(CommandType_Heartbeat, "x", out, 10), result);
        EXPECT_THAT(service.Take(), SizeIs(errors.size() - 1));
        const std::vector<Request> requests = net->requests.All();
        ASSERT_THAT(requests, SizeIs(errors.size()));
        EXPECT_EQ(requests.front().timeout, 10);
        EXPECT_EQ(requests.back().timeout, errors.size() == 1 ? 10 : -1);
        EXPECT_EQ(requests.back().body, "type=120&data=x");
    }
}

TEST_F(WifiConnection, AFailedReconnectKeepsTheFirstError)
{
    FailInTurn({55});
    EXPECT_EQ(device->GetBatteryState(out), 5055);
    EXPECT_THAT(net->requests.All(), SizeIs(1));
}

TEST_F(WifiConnection, DisconnectingSaysGoodbyeOnceAndEndsReconnects)
{
    const PhonePort service(kServicePort);
    const PhonePort http(kHttpPort);
    net->AlwaysAnswer("", 56);
    {
        const LogCapture log;
        EXPECT_EQ(device->DisConnectDevice(), 5056);
        EXPECT_EQ(device->DisConnectDevice(), 0);
        EXPECT_THAT(log.Lines(),
                    ElementsAre("DisConnectDevice begin", "DisConnectDevice CommandType_DisConnectFromLocal send",
                                "DisConnectDevice wait autonotifythread", "DisConnectDevice wait heartthread",
                                "DisConnectDevice exit", "DisConnectDevice begin"));
    }
    EXPECT_EQ(device->GetBatteryState(out), 5056);
    EXPECT_THAT(net->TakeCommands(), ElementsAre("100 ", "11 "));
    EXPECT_THAT(service.Take(), IsEmpty());

    ASSERT_EQ(device->ConnectToDevice({}, userText), 0);
    FailInTurn({56, 0});
    EXPECT_EQ(device->GetBatteryState(out), 0);
}

} // namespace
