#include "Host.h"

#include "CurlService.h"

#include <boost/make_shared.hpp>
#include <json/reader.h>

#include <stdexcept>

namespace {

constexpr int kManagerMode = 0;

} // namespace

void Check(XErrorcode result, const std::string& operation)
{
    if (result != XErrorcode_Success)
        throw std::runtime_error(operation + " failed with result " + std::to_string(result));
}

Json::Value ParseJson(const std::string& text)
{
    Json::Value value;
    if (!Json::Reader().parse(text, value) || !(value.isObject() || value.isArray()))
        throw std::runtime_error("expected JSON, but got \"" + text + "\"");
    return value;
}

Host::Host(const std::string& addinPath, const std::string& dataFolder)
    : m_addin(addinPath), m_events(boost::make_shared<DeviceEvents>()), m_monitor(m_addin.CreateMonitor())
{
    Check(m_monitor->Init(kManagerMode, dataFolder, m_events), "Init");
    // The add-in has no HTTP client of its own: each phone that pairs from here on is reached through ours.
    Check(m_monitor->RegisterSpecialNetAccess(boost::make_shared<CurlService>()), "RegisterSpecialNetAccess");
}

std::string Host::Invoke(const std::string& command,
                         std::initializer_list<std::pair<const char*, Json::Value>> arguments)
{
    Json::Value json;
    json["Msg"] = command;
    for (const auto& [name, value] : arguments)
        json[name] = value;

    std::string request = json.toStyledString();
    std::string result;
    Check(m_monitor->MonitorInvoke(request, result), command);
    return result;
}

Device Host::Connect(IKorvexDevice::ProgressSink progress)
{
    // The announcement comes on a thread of the add-in and holds up the next, so the sink only queues the device.
    Device device = m_events->WaitFor(DeviceChange_Arrived);
    std::string userText;
    Check(device->ConnectToDevice(progress, userText), "ConnectToDevice");
    return device;
}

void Host::Watch(const Device& device)
{
    Check(AsAndroidDevice(device)->RegisterAutoNotifyEvent(m_events), "RegisterAutoNotifyEvent");
}

Device Host::WaitForGoodbye()
{
    return m_events->WaitFor(DeviceChange_Removed);
}
