#pragma once

#include "StandinBridge.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

/// A running stand-in server with the one device `kSerial`, and an empty working directory. Both command lines and
/// direct calls of the lower layers from the test's thread reach that server.
class BridgeTest : public testing::Test {
protected:
    static constexpr const char* kSerial = "PHONE1";

    BridgeTest();
    ~BridgeTest() override;

    /// Where `path` of the device `kSerial` is on this computer.
    std::string OnDevice(const std::string& path) const { return bridge.DevicePath(kSerial, path); }

    StandinBridge bridge;
    TempDir local;

private:
    ScopedWorkingDirectory m_workingDirectory{local.Path()};
};

struct Printed {
    std::string out;
    std::string err;
};

/// What `body` writes to the process's standard output and standard error.
Printed CapturePrinted(const std::function<void()>& body);
