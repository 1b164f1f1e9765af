#include "DeviceTest.h"

#include <boost/weak_ptr.hpp>

#include <atomic>
#include <thread>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

const Answer kGoodbye{R"({"MsgType":99})"};

class Notices : public DeviceTest {
protected:
    /// Poll n is answered with `answers[n]`, once `released` has passed n.
    void AnswerPolls(std::vector<Answer> answers, int releasedAtOnce)
    {
        released = releasedAtOnce;
        net->answer = [this, answers](const Request& request) {
            if (request.type != 0)
                return Answer{};
            const int poll = polls++;
            EXPECT_TRUE(WaitUntil([&] { return released > poll; }));
            return answers.at(poll);
        };
    }

    void AwaitPolls(int count)
    {
        ASSERT_TRUE(WaitUntil([&] { return polls == count; }));
    }

    /// The loop holds the device, so the device goes when the loop has ended.
    void DropDeviceAndAwaitItsEnd()
    {
        const boost::weak_ptr<IKorvexDevice> watched = device;
        device.reset();
        ASSERT_TRUE(WaitUntil([&] {
            for (const DeviceEvent& event : sink->events.Take()) {
                EXPECT_EQ(event.device, watched.lock());
                changes.push_back(event.change);
            }
            return watched.expired();
        }));
    }

    boost::shared_ptr<RecordingEvents> sink = boost::make_shared<RecordingEvents>();
    std::vector<int> changes;
    std::atomic<int> polls{0};
    std::atomic<int> released{0};
};

TEST_F(Notices, OnlyTheGoodbyeIsReportedEvenToAHostThatLetGo)
{
    const LogCapture log;
    AnswerPolls({{R"({"MsgType":3})"}, {"not json"}, kGoodbye}, 3);
    sink->then = [](const DeviceEvent&) { throw std::runtime_error("the host's fault"); };
    EXPECT_EQ(device->RegisterAutoNotifyEvent(sink), 0);
    DropDeviceAndAwaitItsEnd();

    EXPECT_THAT(changes, ElementsAre(2));
    ASSERT_THAT(net->requests.All(), SizeIs(3));
    const Request poll = net->requests.All()[0];
    EXPECT_EQ(poll.url, "http://192.168.1.5:22283/notify");
    EXPECT_EQ(poll.body, "");
    EXPECT_EQ(poll.timeout, -1);
    EXPECT_TRUE(log.Has(R"({"MsgType":3})"));
    EXPECT_TRUE(log.Has("autoNotifyThread PhoneDisConnect"));
    EXPECT_FALSE(log.Has("not json"));
    EXPECT_EQ(log.Lines().back(), "autoNotifyThread exit");
}

TEST_F(Notices, AFailedPollEndsTheLoopSilentlyWithoutAReconnect)
{
    const LogCapture log;
    AnswerPolls({{"gone", 56}}, 1);
    device->RegisterAutoNotifyEvent(sink);
    DropDeviceAndAwaitItsEnd();
    EXPECT_THAT(changes, IsEmpty());
    EXPECT_THAT(net->requests.All(), SizeIs(1));
    EXPECT_TRUE(log.Has("gone"));
    EXPECT_FALSE(log.Has("android device connecttodevice begin"));
}

TEST_F(Notices, DisconnectingDoesNotWaitAndTheOpenPollIsTheLast)
{
    AnswerPolls({{"{}"}}, 0);
    device->RegisterAutoNotifyEvent(sink);
    AwaitPolls(1);
    EXPECT_EQ(device->DisConnectDevice(), 0);
    released = 1;
    DropDeviceAndAwaitItsEnd();
    EXPECT_EQ(polls, 1);
    EXPECT_THAT(changes, IsEmpty());
}

TEST_F(Notices, RegisteringAgainLeavesOneLoopWithTheNewSink)
{
    std::atomic<bool> replaced{false};
    std::atomic<int> open{0};
    net->answer = [&](const Request&) {
        EXPECT_EQ(++open, 1);
        std::this_thread::yield();
        --open;
        return replaced ? kGoodbye : Answer{"{}"};
    };
    const auto earlier = boost::make_shared<RecordingEvents>();
    for (int i = 0; i < 20; ++i)
        device->RegisterAutoNotifyEvent(earlier);
    device->RegisterAutoNotifyEvent(sink);
    replaced = true;
    DropDeviceAndAwaitItsEnd();
    EXPECT_THAT(changes, ElementsAre(2));
    EXPECT_THAT(earlier->events.All(), IsEmpty());
}

TEST_F(Notices, ASinkMayRegisterFromTheReportAndTheGoodbyeStillHolds)
{
    AnswerPolls({kGoodbye, {"{}"}}, 2);
    std::atomic<int> reports{0};
    sink->then = [&](const DeviceEvent& event) {
        if (++reports == 1)
            AsAndroidDevice(event.device)->RegisterAutoNotifyEvent(sink);
    };
    device->RegisterAutoNotifyEvent(sink);
    DropDeviceAndAwaitItsEnd();
    EXPECT_THAT(changes, ElementsAre(2, 2));
}

TEST_F(Notices, TheHeartbeatGoesOnUntilThePhoneFallsSilent)
{
    SkippedPauses pauses;
    net->answer = [beats = 0](const Request&) mutable { return Answer{++beats % 2 ? "1" : ""}; };
    device->heartProc();
    EXPECT_EQ(net->requests.All().at(0).timeout, 10);
    EXPECT_THAT(net->TakeCommands(), ElementsAre(R"(120 {"TimeOut":5})", R"(120 {"TimeOut":5})"));
    EXPECT_THAT(pauses.Take(), ElementsAre(5000, 5000));

    net->AlwaysAnswer("1", 28);
    MakeDevice(net, "")->heartProc();
    ASSERT_THAT(net->requests.All(), SizeIs(1));
    EXPECT_EQ(net->requests.All()[0].timeout, 5);
}

} // namespace
