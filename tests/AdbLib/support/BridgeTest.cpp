#include "BridgeTest.h"

#include "protocol/adb_client.h"

BridgeTest::BridgeTest()
{
    bridge.AddDevice({kSerial});
    bridge.Start();
    CapturePrinted([&] { adb_set_socket_spec(("tcp:" + std::to_string(bridge.Port())).c_str()); });
}

BridgeTest::~BridgeTest()
{
    bridge.Stop();
    EXPECT_EQ(bridge.Complaints(), "");
}

Printed CapturePrinted(const std::function<void()>& body)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    body();
    return {testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}
