#pragma once

#include "Addin.h"
#include "Sinks.h"

#include <korvex/Korvex.h>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <initializer_list>
#include <string>
#include <utility>

using Device = boost::shared_ptr<IKorvexDevice>;

/// Turns a result other than success into a std::runtime_error that names the operation.
void Check(XErrorcode result, const std::string& operation);

/// Throws std::runtime_error for anything but a JSON object or array, such as a status word from the phone.
Json::Value ParseJson(const std::string& text);

/// What every host does: it loads the add-in, starts the monitor, and takes the phones that this announces.
class Host {
public:
    Host(const std::string& addinPath, const std::string& dataFolder);

    /// Runs a command of IKorvexMonitorAddin::MonitorInvoke and returns its result text.
    std::string Invoke(const std::string& command,
                       std::initializer_list<std::pair<const char*, Json::Value>> arguments);

    /// Waits until a phone has paired, and connects to it.
    Device Connect(IKorvexDevice::ProgressSink progress = {});

    /// Starts listening for the phone's goodbye, which WaitForGoodbye then hears.
    void Watch(const Device& device);
    Device WaitForGoodbye();

private:
    Addin m_addin; // First, so that it is unloaded last.
    boost::shared_ptr<DeviceEvents> m_events;
    Addin::Monitor m_monitor;
};
