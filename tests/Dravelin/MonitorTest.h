#pragma once

#include "DravelinModule.h"
#include "FakeHost.h"
#include "HttpClient.h"
#include "KorvexDravelin.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include <future>
#include <memory>

/// A monitor that is yet to be initialised, in a library whose settings are as they are just after loading.
class MonitorTest : public testing::Test {
protected:
    static constexpr int kPort = 12100;

    MonitorTest()
    {
        _AtlModuleAndroid.~CDravelinModule();
        new (&_AtlModuleAndroid) CDravelinModule;
    }

    void Start(int mode = 0)
    {
        ASSERT_EQ(monitor->Init(mode, folder.Path(), sink), 0);
        ASSERT_EQ(monitor->RegisterSpecialNetAccess(net), 0);
    }

    /// Destroys the monitor while one of its threads waits for `gate`, and expects that to last until the gate opens.
    void ExpectDestructionToWaitFor(std::promise<void>& gate)
    {
        const auto destruction = std::async(std::launch::async, [doomed = monitor.release()] { delete doomed; });
        EXPECT_TRUE(WaitUntil([] { return !IsListening(kPort); }));
        EXPECT_EQ(destruction.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        gate.set_value();
    }

    TempDir folder;
    LogCapture log;
    boost::shared_ptr<RecordingEvents> sink = boost::make_shared<RecordingEvents>();
    boost::shared_ptr<FakeNet> net = boost::make_shared<FakeNet>();
    std::unique_ptr<CKorvexDravelin> monitor = std::make_unique<CKorvexDravelin>();
};
