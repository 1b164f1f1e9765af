#include "AppUtil.h"
#include "DravelinModule.h"
#include "HostCalls.h"
#include "SqliteManager.h"
#include "TimeCovert.h"
#include "USBDevice.h"
#include "device/KorvexAndroidDevice.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

namespace {

// From this version on, the companion of this channel is asked to be uninstalled.
constexpr const char* kUnwantedChannel = "google";
constexpr int kFirstUnwantedVersion = 339;

constexpr int kBatteryCharging = 2;

/// Also tells the phone which desktop is asking.
std::string BasicInfoArgument(Korvex_ConnectMode mode, const Json::Value& detail)
{
    std::vector<std::string> addresses;
    CAppUtil::GetLocalIPList(addresses);
    Json::Value ip(Json::arrayValue);
    for (const std::string& address : addresses)
        ip.append(address);
    return json::objectText({{"ConnectMode", static_cast<int>(mode)},
                             {"GetMoreDetail", detail},
                             {"HostName", _AtlModuleAndroid.HostName()},
                             {"ip", ip}});
}

XErrorcode RequestBasicInfo(CKorvexAndroidDevice& device, const std::string& argument, std::string& reply)
{
    Log("GetDeviceInfo begin");
    const XErrorcode result = device.SendSimpleCommand(CommandType_GetBasicInfo, argument, reply);
    if (result == XErrorcode_Success) {
        Log("GetDeviceInfo CommandType_GetBasicInfo success");
        Log(reply);
    } else {
        Log("GetDeviceInfo CommandType_GetBasicInfo fail");
        Log("GetDeviceInfo end");
    }
    return result;
}

Korvex_DeviceBasicInfo ReadBasicInfo(const std::string& reply)
{
    Korvex_DeviceBasicInfo info;
    CJsonConvert::JsonConvert(reply, info);
    return info;
}

/// The user's name for the phone, else its own, else brand and model. A name under the pairing's id was given since
/// this pairing, so it is newer than one under the phone's own id. False if a stored name could not be read (another
/// program keeps the file busy): `name` may then lack the user's, and must not be stored in place of it.
bool ChooseName(const Korvex_DeviceBasicInfo& info, const std::string& uniqueId, std::string& name)
{
    CSqliteManager2& store = *CSqliteManager2::get_instance();
    name = info.DeviceName;
    bool read = info.SerialNum.empty() || store.ReadDeviceAlias(info.SerialNum, name);
    read = store.ReadDeviceAlias(uniqueId, name) && read;
    if (name.empty())
        name = info.Brand + info.Model;
    return read;
}

/// Files `name` under the phone's lasting id, in place of a name that was given before that id was known. True once it
/// is stored; otherwise both ids keep the names that they had.
bool StoreName(const std::string& phoneId, const std::string& uniqueId, const std::string& name)
{
    CSqliteManager2& store = *CSqliteManager2::get_instance();
    if (phoneId == uniqueId)
        return store.InsertDeviceAliasToDatabase(phoneId, name);
    // A name left under the pairing's id would be chosen over this one, so both writes happen or neither does.
    return store.MoveDeviceAlias(uniqueId, phoneId, name);
}

Korvex_BatterInfo ReadBattery(const Json::Value& reply)
{
    const auto number = [&](const char* name) { return json::asInt(json::member(reply, name)); };
    Korvex_BatterInfo battery;
    battery.Voltage = number("voltage");
    battery.Temperature = static_cast<std::int32_t>(static_cast<std::uint32_t>(number("temperature")) * 10);
    battery.Power = battery.RawLevel = number("level");
    battery.RawScale = number("scale");
    battery.MaxCapacity = battery.DesignCapacity = number("total-capacity");
    battery.CurrentCapacity = number("left-capacity");
    if (battery.CurrentCapacity == 0 && battery.RawScale != 0) {
        const double charge = static_cast<double>(battery.RawLevel) / static_cast<double>(battery.RawScale);
        battery.CurrentCapacity = json::truncated<std::int64_t>(charge * static_cast<double>(battery.MaxCapacity));
    }
    battery.ChargeState = number("status") == kBatteryCharging;
    battery.UpdateTime = static_cast<std::int64_t>(CTimeCovert::CurrentTimeToiTunesTimeSpan_2001(0));
    return battery;
}

} // namespace

XErrorcode CKorvexAndroidDevice::GetDeviceInfo(bool detail, Korvex_DeviceInfo& info)
{
    return Guarded([&] {
        std::string reply;
        if (const XErrorcode failure = RequestBasicInfo(*this, BasicInfoArgument(m_connectMode, detail), reply))
            return failure;
        const XErrorcode refusal = RefusalIn(reply);
        if (refusal == XErrorcode_Success)
            info.SerialNum = ReadBasicInfo(reply).SerialNum;
        Log("GetDeviceInfo end");
        return refusal;
    });
}

XErrorcode CKorvexAndroidDevice::GetDeviceInfo(int detail, std::string& json)
{
    return Guarded([&] {
        std::string reply;
        const XErrorcode result = DescribePhone(detail, json, reply);
        return Judged(result, reply);
    });
}

XErrorcode CKorvexAndroidDevice::DescribePhone(int detail, std::string& json, std::string& reply)
{
    if (const XErrorcode failure = RequestBasicInfo(*this, BasicInfoArgument(m_connectMode, detail), reply))
        return failure;
    if (RefusalIn(reply) != XErrorcode_Success) {
        Log("GetDeviceInfo end");
        return XErrorcode_Success;
    }
    Korvex_DeviceBasicInfo info = ReadBasicInfo(reply);
    {
        const std::lock_guard lock(m_mutex);
        m_descriptor->m_phoneId = info.SerialNum;
        m_descriptor->m_appChannel = info.AppChannelName;
        m_descriptor->m_appVersionCode = info.AppVersionCode;
    }
    if (info.AppChannelName == kUnwantedChannel && info.AppVersionCode >= kFirstUnwantedVersion) {
        std::string companion = R"([{"ID":"com.vantiqo.plintra"}])";
        UninstallApp(companion, {});
    }

    const std::string uniqueId = m_descriptor->GetUniqueDeviceID();
    Log(m_descriptor->m_serial);
    {
        // One step, or a name given in between would be overwritten with the one before it.
        const std::lock_guard lock(m_mutex);
        std::string name;
        const bool read = ChooseName(info, uniqueId, name);
        info.DeviceName = name;
        // The description still arrived: a name that cannot be moved stays where ChooseName finds it next time, and
        // one chosen without the stored names stays out of the file, where it would replace them.
        if (read && !info.SerialNum.empty())
            StoreName(info.SerialNum, uniqueId, name);
    }

    if (m_connectMode == ConnectMode_Usb) {
        info.PrivateIP = kLoopback;
        info.Port = m_httpPort;
    }
    CJsonConvert::JsonConvert(info, json);
    Log("GetDeviceInfo end");
    return XErrorcode_Success;
}

XErrorcode CKorvexAndroidDevice::GetDeviceName(std::string& name)
{
    return Guarded([&] {
        std::string reply;
        const XErrorcode result =
            SendSimpleCommand(CommandType_GetBasicInfo, BasicInfoArgument(m_connectMode, 0), reply);
        if (result != XErrorcode_Success) {
            name = "android";
            return XErrorcode_Success;
        }
        // A phone that answers but refuses is no nameless phone.
        if (const XErrorcode refusal = RefusalIn(reply))
            return refusal;
        const Korvex_DeviceBasicInfo info = ReadBasicInfo(reply);
        const std::lock_guard lock(m_mutex);
        ChooseName(info, m_descriptor->GetUniqueDeviceID(), name);
        m_descriptor->m_phoneId = info.SerialNum;
        return XErrorcode_Success;
    });
}

XErrorcode CKorvexAndroidDevice::SetDeviceName(std::string& name)
{
    return Guarded([&] {
        const std::string uniqueId = m_descriptor->GetUniqueDeviceID();
        const std::lock_guard lock(m_mutex);
        const std::string& phoneId = m_descriptor->m_phoneId.empty() ? uniqueId : m_descriptor->m_phoneId;
        return StoreName(phoneId, uniqueId, name) ? XErrorcode_Success : XErrorcode_Failure;
    });
}

XErrorcode CKorvexAndroidDevice::GetBatteryState(std::string& json)
{
    return Guarded([&] {
        const XErrorcode result = FetchJudged(CommandType_GetBatteryState, "", json);
        Json::Value reply;
        if (result == XErrorcode_Success && json::parse(json, reply))
            CJsonConvert::JsonConvert(ReadBattery(reply), json);
        return result;
    });
}
