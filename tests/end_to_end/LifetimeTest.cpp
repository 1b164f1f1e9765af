// What a host may do at the end, and what must be gone afterwards.

#include "Desktop.h"

#include <boost/weak_ptr.hpp>
#include <gmock/gmock.h>

#include <functional>
#include <future>
#include <map>

namespace {

constexpr int kSoakPhones = 20;
constexpr int kSoakRounds = 20;

void ExpectNothingLeftBy(const std::function<void()>& work)
{
    // What lasts for the rest of the process, such as the alias store, is made the first time.
    Desktop{}; // NOLINT(bugprone-unused-raii)
    const std::size_t threads = CountThreads();
    const std::size_t descriptors = CountDescriptors();

    work();

    EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= threads && CountDescriptors() <= descriptors; }))
        << CountThreads() << " threads for " << threads << ", " << CountDescriptors() << " descriptors for "
        << descriptors;
}

/// Leaves a notice poll open on a host that then lets go of everything and unloads the add-in.
boost::weak_ptr<IKorvexDevice> AbandonPoll(StandinPhone& phone, const boost::shared_ptr<DeviceEvents>& sink)
{
    const Desktop desktop;
    const Device device = desktop.PairAndConnect(phone);
    EXPECT_EQ(AsAndroidDevice(device)->RegisterAutoNotifyEvent(sink), 0);
    EXPECT_TRUE(WaitUntilHolding(phone, 1));
    return device;
}

TEST(Lifetime, ANoticePollOutlivesTheMonitorTheHandlesAndDlclose)
{
    ExpectNothingLeftBy([] {
        const TempDir folder;
        StandinPhone phone(folder.Path());
        const boost::shared_ptr<DeviceEvents> sink(new DeviceEvents);

        const auto seenOff = AbandonPoll(phone, sink);
        phone.SayGoodbye();
        EXPECT_EQ(NameOf(sink->WaitFor(DeviceChange_Removed)), "Stand-in phone");
        EXPECT_TRUE(WaitUntil([&] { return seenOff.expired(); }));

        const auto cutOff = AbandonPoll(phone, sink);
        phone.GoAway();
        EXPECT_TRUE(WaitUntil([&] { return cutOff.expired(); }));
        EXPECT_EQ(sink->Pending(DeviceChange_Removed), 0U);
    });
}

using Phones = std::map<std::string, std::unique_ptr<StandinPhone>>;

/// Takes whichever phone is announced next, which need not be the one that this thread paired.
std::string BackUpAndSeeOff(const Desktop& desktop, const Phones& phones, const StandinPhone& toPair)
{
    const Device device = desktop.PairAndConnect(toPair);
    EXPECT_EQ(AsAndroidDevice(device)->RegisterAutoNotifyEvent(desktop.events), 0);
    const std::string name = NameOf(device);
    std::string backup = desktop.folder / ("backups/" + name);
    EXPECT_EQ(device->Backup(backup, {}, nullptr, nullptr), 0);
    EXPECT_EQ(ReadFile(backup + "/photos/Camera/own.jpg"), name);
    EXPECT_THAT(ListFiles(backup), testing::SizeIs(21));

    phones.at(name)->SayGoodbye();
    return NameOf(desktop.events->WaitFor(DeviceChange_Removed));
}

void ServeACrowd()
{
    const Desktop desktop;
    Phones phones;
    std::vector<std::string> names;
    for (int number = 0; number < kSoakPhones; ++number) {
        const std::string& name = names.emplace_back("phone " + std::to_string(number));
        phones[name] = desktop.FullPhone(name);
        phones[name]->Storage().Add(phone::Kind::Photo, "", "own.jpg", name);
    }

    std::vector<std::future<std::string>> sessions;
    for (const auto& entry : phones) {
        sessions.push_back(
            std::async(std::launch::async, [&] { return BackUpAndSeeOff(desktop, phones, *entry.second); }));
    }
    std::vector<std::string> departed;
    departed.reserve(sessions.size());
    for (auto& session : sessions)
        departed.push_back(session.get());
    EXPECT_THAT(departed, testing::UnorderedElementsAreArray(names));
}

void StartAndStopRepeatedly()
{
    const TempDir folder;
    const StandinPhone phone(folder.Path());
    for (int round = 0; round < kSoakRounds; ++round) {
        Desktop desktop;
        phone.Pair(desktop.pairingCode);
        desktop.Invoke(R"({"Msg":"QRCodeConnect","Code":"7f000001"})");
        desktop.monitor.reset();
        EXPECT_EQ(desktop.events->Pending(DeviceChange_Arrived), 2U) << "round " << round;
    }
}

TEST(Lifetime, TwentyPhonesAtOnceAndManyRestartsLeaveNoThreadOrDescriptor)
{
    ExpectNothingLeftBy([] {
        ServeACrowd();
        StartAndStopRepeatedly();
    });
}

} // namespace
