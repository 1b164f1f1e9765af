#pragma once

#include "CoreTestSupport.h"
#include "server/transport_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>

/// The bytes of a well-formed packet.
std::string wire_packet(const std::string& command, std::uint32_t arg0, std::uint32_t arg1, const std::string& data);

/// A server's event loop on a thread of its own. At the end, every transport must go and leave nothing behind.
class ServerTest : public testing::Test {
protected:
    ServerTest();
    ~ServerTest() override;

    /// Runs `work` on the main thread and waits for it.
    void OnMainThread(const std::function<void()>& work);
    bool WaitOnMainThread(const std::function<bool()>& condition);

    /// Registers a transport, waits until it is online, and applies `prepare` to it. Gives the device's end.
    UniqueFd Attach(const std::string& serial, const std::function<void(atransport*)>& prepare = {});

    /// Set through `OnMainThread`. Receives every packet but "SYNC".
    PacketHandler on_packet;

private:
    SocketPair m_control;
    fdevent m_wake;
    const std::function<void()>* m_work = nullptr;
    std::thread m_loop;
};

bool wait_for_listing(const std::string& expected);
