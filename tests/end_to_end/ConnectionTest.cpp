// Pairing, connecting and personal data, over Wi-Fi and over the cable.

#include "Desktop.h"
#include "PhoneFiles.h"
#include "PhonePairing.h"
#include "StandinBridge.h"

#include <boost/make_shared.hpp>
#include <gmock/gmock.h>

#include <cstdio>
#include <future>
#include <set>

#include <arpa/inet.h>

using phone::Command;
using phone::Mishap;
using namespace testing;

namespace {

/// Waits until the phone has had both start commands that many times.
bool StartedTimes(StandinPhone& phone, std::size_t times)
{
    return WaitUntil([&] {
        return Received(phone, Command::StartService).size() == times && Received(phone, Command::Pair).size() == times;
    });
}

struct Mode {
    int number;
    int firstPairingPort;
    const char* activity;
    int httpPort;
    int secondPort;
};

class InEitherMode : public TestWithParam<Mode> {};

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, InEitherMode,
    Values(Mode{0, 12100, "com.vantiqo.plintra/com.vantiqo.plintra.activity.MainActivity", 22283, 22279},
           Mode{1, 12200, "com.vantiqo.dorvane/com.vantiqo.dorvane.activity.ConnectPCActivity", 22383, 22379}),
    [](const auto& mode) { return mode.param.number == 1 ? "Transfer" : "Manager"; });

TEST_P(InEitherMode, APhoneScansTheCodeIsReadAndSaysGoodbye)
{
    const ScopedEnv proxy("http_proxy", "http://127.0.0.1:9");
    const ScopedEnv noExceptions("no_proxy", "");
    const Desktop desktop(GetParam().number);
    const int firstPort = GetParam().firstPairingPort;
    EXPECT_THAT(phone::ScanPairingCode(desktop.pairingCode).port, AllOf(Ge(firstPort), Le(firstPort + 5)));

    const auto phone = desktop.FullPhone("Mira");
    const Device device = desktop.PairAndConnect(*phone);
    EXPECT_TRUE(StartedTimes(*phone, 1));
    Korvex_ConnectMode mode = ConnectMode_Usb;
    device->GetConnectMode(mode);
    EXPECT_EQ(mode, ConnectMode_Wifi);
    EXPECT_EQ(NameOf(device), "Mira");

    std::string text;
    EXPECT_EQ(device->GetBatteryState(text), 0);
    EXPECT_EQ(phone::Parse(text)["Power"].asDouble(), 82);
    const auto list = boost::make_shared<ListKeeper>();
    EXPECT_EQ(device->GetContact(list, text), 0);
    EXPECT_THAT(Column(phone::Parse(list->Take()), "FirstName"), ElementsAre("Zoë", "Tomás", "Ирина"));

    ASSERT_EQ(AsAndroidDevice(device)->RegisterAutoNotifyEvent(desktop.events), 0);
    phone->Controls().Notify(3);
    ASSERT_TRUE(WaitUntil([&] { return Received(*phone, Command::Notices).size() == 2; }));
    EXPECT_EQ(desktop.events->Pending(DeviceChange_Removed), 0U);
    phone->SayGoodbye();
    EXPECT_EQ(desktop.events->WaitFor(DeviceChange_Removed), device);
    EXPECT_EQ(desktop.events->Pending(DeviceChange_Arrived), 0U);
}

TEST_P(InEitherMode, APhoneOnTheCableGetsTheCompanionAndIsReadThroughTheForward)
{
    ASSERT_TRUE(std::freopen("/dev/null", "re", stdin)); // Every shell command reads it.
    StandinBridge bridge;
    const Desktop desktop(GetParam().number);
    const ScopedWorkingDirectory working(desktop.folder.Path());
    bridge.InstallInto(desktop.folder.Path());
    WriteFile("Resources/pendrel.apk", "the companion");
    const auto phone = desktop.FullPhone("Mira");
    BridgeDevice cable{"KX1"};
    cable.address = phone->Address();
    bridge.AddDevice(cable);
    bridge.Script("KX1", "screencap", {"the screen"});
    ASSERT_EQ(bridge.ServerPid(), 0);

    phone::SendPairingNotice(phone::ScanPairingCode(desktop.pairingCode), "");
    const Device device = desktop.Connect();

    EXPECT_NE(bridge.ServerPid(), 0);
    EXPECT_THAT(bridge.Commands(), Contains(Field(&BridgeCommand::input, "the companion")));
    EXPECT_THAT(bridge.Commands(), Contains(Field(&BridgeCommand::words, Contains(GetParam().activity))));
    for (const int port : {GetParam().httpPort, GetParam().secondPort})
        EXPECT_THAT(bridge.Requests(), Contains(ContainsRegex("forward:tcp:[0-9]+;tcp:" + std::to_string(port))));

    EXPECT_THAT(Column(Messages(device).items, "Content"), Contains("С днём рождения!"));
    EXPECT_THAT(Received(*phone, Command::StartService), IsEmpty());
    std::string image = desktop.folder / "screen shot.png";
    std::string text;
    EXPECT_EQ(device->GetScreenShortcut(image, {}, text), 0);
    EXPECT_EQ(ReadFile(image), "the screen");
    EXPECT_EQ(device->DisConnectDevice(), 0);
    EXPECT_EQ(bridge.Complaints(), "");
}

TEST(EndToEnd, MessagesOfAnyTextAndSizeAreAddedAndDeleted)
{
    const Desktop desktop;
    const auto phone = desktop.EmptyPhone("Mira");
    const Device device = desktop.PairAndConnect(*phone);

    const std::string large(400'000, '&'); // Encoded, it is many times any buffer on the way.
    std::string items =
        R"([{"Operator":1,"Content":"a+b &type=42 100% \"é\"\n🙂"},{"Operator":1,"Content":")" + large + R"("}])";
    std::string text;
    std::string reply;
    ASSERT_EQ(device->UpdateSMS(items, {}, text, reply), 0);
    const Json::Value stored = Messages(device).items;
    ASSERT_EQ(stored.size(), 2U);
    EXPECT_EQ(stored[0]["Content"], "a+b &type=42 100% \"é\"\n🙂");
    EXPECT_TRUE(stored[1]["Content"] == large);

    std::string ids = R"([{"ID":")" + stored[1]["ID"].asString() + R"("}])";
    EXPECT_EQ(device->DeleteSMS(ids), 0);
    EXPECT_THAT(Column(Messages(device).items, "ID"), ElementsAre(stored[0]["ID"].asString()));
}

TEST(EndToEnd, APhoneKeepsItsGivenNameWhenItPairsAgainByTypedCode)
{
    const Desktop desktop;
    const auto phone = desktop.EmptyPhone("Mira");
    const Device first = desktop.PairAndConnect(*phone);
    std::string name = "Mira's \"work\" phone";
    std::string info;
    first->SetDeviceName(name);
    ASSERT_EQ(first->GetDeviceInfo(0, info), 0);

    char code[9];
    std::snprintf(code, sizeof code, "%08x", ntohl(inet_addr(phone->Address().c_str())));
    desktop.Invoke(R"({"Msg":"QRCodeConnect","Code":")" + std::string(code) + R"("})");
    const Device second = desktop.Connect();
    EXPECT_NE(second, first);
    EXPECT_EQ(NameOf(second), name);
}

TEST(EndToEnd, ALostConnectionIsMadeAgainUntilTheHostDisconnects)
{
    const Desktop desktop;
    const auto phone = desktop.FullPhone("Mira");
    const Device device = desktop.PairAndConnect(*phone);
    const Json::Value messages = Messages(device).items;
    ASSERT_EQ(messages.size(), 4U);

    phone->Controls().Arrange(Mishap::Drop, Command::Messages);
    EXPECT_EQ(Messages(device).items, messages);
    EXPECT_TRUE(StartedTimes(*phone, 2));

    phone->GoAway();
    EXPECT_EQ(Messages(device).result, 5007);
    std::string text;
    EXPECT_EQ(device->ConnectToDevice({}, text), 3000);
    phone->ComeBack();
    EXPECT_EQ(Messages(device).items, messages);

    EXPECT_EQ(device->DisConnectDevice(), 0);
    EXPECT_THAT(Received(*phone, Command::Farewell), SizeIs(1));
    phone->Controls().Arrange(Mishap::Drop, Command::Messages);
    EXPECT_EQ(Messages(device).result, 5056);
    EXPECT_TRUE(StartedTimes(*phone, 2));
}

TEST(EndToEnd, PhonesPairAtOnceAndOneThatHangsHoldsUpNoOther)
{
    const Desktop desktop;
    const auto slow = desktop.FullPhone("slow");
    slow->Controls().Arrange(Mishap::Stall, Command::Messages);
    auto slowListing = std::async(std::launch::async, Messages, desktop.PairAndConnect(*slow));
    EXPECT_TRUE(WaitUntilHolding(*slow, 1));

    const std::multiset<std::string> names = {"a", "b", "c", "d", "e", "f"};
    std::vector<std::unique_ptr<StandinPhone>> phones;
    std::vector<std::future<std::string>> pairings;
    phones.reserve(names.size());
    pairings.reserve(names.size());
    for (const std::string& name : names)
        phones.push_back(desktop.EmptyPhone(name));
    for (const auto& phone : phones)
        pairings.push_back(std::async(std::launch::async, [&] { return NameOf(desktop.PairAndConnect(*phone)); }));
    std::multiset<std::string> announced;
    for (auto& pairing : pairings)
        EXPECT_NO_THROW(announced.insert(pairing.get()));
    EXPECT_EQ(announced, names);

    slow->Controls().Resume();
    EXPECT_EQ(slowListing.get().items.size(), 4U);
}

} // namespace
