#pragma once

#include "Addin.h"
#include "Measure.h"
#include "PhonePairing.h"
#include "Recorder.h"
#include "Sinks.h"
#include "StandinPhone.h"

#include <boost/make_shared.hpp>

using Device = boost::shared_ptr<IKorvexDevice>;

/// Throws std::runtime_error unless `result` is 0, naming the result that came instead.
void RequireSuccess(XErrorcode result, const std::string& expectation);

/// Also notes when it was called last.
struct TimedEvents final : IKorvexDeviceEvent {
    void OnDeviceChanged(Device device, Korvex_DeviceChange change) override
    {
        called = Clock::now();
        queue.OnDeviceChanged(std::move(device), change);
    }

    DeviceEvents queue;
    Clock::time_point called; ///< To be read once the device has been taken from the queue.
};

/// A host with the built add-in, listening for phones. Its data lies in the working directory.
struct Desktop {
    Desktop();

    /// Runs a monitor command that must succeed, and returns its result text.
    std::string Invoke(std::string request) const;

    /// Where the pairing code tells phones to call.
    phone::Desktop Address() const;
    Device PairAndConnect(const StandinPhone& phone) const;

    Addin addin{BuiltAddinPath()};
    boost::shared_ptr<TimedEvents> events = boost::make_shared<TimedEvents>();
    boost::shared_ptr<Recorder> service = boost::make_shared<Recorder>();
    Addin::Monitor monitor = addin.CreateMonitor();
};
