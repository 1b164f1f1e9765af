#pragma once

#include "FakeHost.h"
#include "TestSupport.h"
#include "device/KorvexAndroidDevice.h"

#include <gmock/gmock.h>

/// A Wi-Fi device at 192.168.1.5 whose requests all end in `net`.
class DeviceTest : public testing::Test {
protected:
    boost::shared_ptr<FakeNet> net = boost::make_shared<FakeNet>();
    boost::shared_ptr<CKorvexAndroidDevice> device = MakeDevice(net);
    boost::shared_ptr<RecordingProgress> progress = boost::make_shared<RecordingProgress>();
    std::string userText = "mine";
    std::string out;
};
