#pragma once

#include "USBDevice.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// The USB watcher: reads the system's USB listing once a second and tells a callback when it has changed.
class CMessageWindow {
public:
    static CMessageWindow* get_instance();

    /// Waits for the loop to end.
    virtual ~CMessageWindow();

    /// As InitDetection; gives true.
    bool Init(const std::string& name);
    /// Starts the loop on a thread of its own, after ending an earlier one. Not for the callback to call.
    void InitDetection(const std::string& name);
    /// The loop ends at its next pass.
    void Uninit() { m_stop = true; }

    /// `callback` runs on the loop's thread, after every listing that is empty or differs from the one before. What it
    /// refers to must last as long as the loop.
    void RegWindowsMsg(boost::function<void()> callback);

    /// Gives 0 once stopped.
    int RunLoop();

    /// The devices of the latest listing.
    std::vector<boost::shared_ptr<USBDevice>> Devices() const;

private:
    CMessageWindow() = default;

    void TakeListing(const std::string& listing);
    void EndLoop();

    std::atomic<bool> m_stop{false};
    std::thread m_loop;

    /// Guards the members below. Never held across the callback.
    mutable std::mutex m_mutex;
    std::vector<boost::shared_ptr<USBDevice>> m_allusbDevice;
    boost::function<void()> m_callback;
};
