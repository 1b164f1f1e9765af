#include "records/JsonCovert.h"
#include "records/RecordKeys.h"

#include <cstdint>

using namespace records;

namespace {

constexpr Table kBasicInfoKeys{
    Key{"DeviceName", &Korvex_DeviceBasicInfo::DeviceName},
    Key{"Brand", &Korvex_DeviceBasicInfo::Brand},
    Key{"Model", &Korvex_DeviceBasicInfo::Model},
    Key{"SDKVersionName", &Korvex_DeviceBasicInfo::SDKVersionName},
    Key{"SDKVersionID", &Korvex_DeviceBasicInfo::SDKVersionID},
    Key{"Resolution", &Korvex_DeviceBasicInfo::Resolution},
    Key{"Root", &Korvex_DeviceBasicInfo::Root},
    Key{"SerialNum", &Korvex_DeviceBasicInfo::SerialNum},
    Key{"IMEI", &Korvex_DeviceBasicInfo::IMEI},
    Key{"IMSI", &Korvex_DeviceBasicInfo::IMSI},
    Key{"MAC", &Korvex_DeviceBasicInfo::MAC},
    Key{"AppChannelName", &Korvex_DeviceBasicInfo::AppChannelName, Use::ReadOnly},
    Key{"AppVersionCode", &Korvex_DeviceBasicInfo::AppVersionCode, Use::ReadOnly},
    Key{"Power", &Korvex_DeviceBasicInfo::Power},
    Key{"MemorySize", &Korvex_DeviceBasicInfo::MemorySize},
    Key{"MemoryAvaSize", &Korvex_DeviceBasicInfo::MemoryAvaSize},
    Key{"SDSize", &Korvex_DeviceBasicInfo::SDSize},
    Key{"SDAvaSize", &Korvex_DeviceBasicInfo::SDAvaSize},
    Key{"APKSize", &Korvex_DeviceBasicInfo::APKSize},
    Key{"AudioSize", &Korvex_DeviceBasicInfo::AudioSize},
    Key{"VideoSize", &Korvex_DeviceBasicInfo::VideoSize},
    Key{"PicSize", &Korvex_DeviceBasicInfo::PicSize},
    Key{"EBookSize", &Korvex_DeviceBasicInfo::EBookSize},
    Key{"PrivateIP", &Korvex_DeviceBasicInfo::PrivateIP},
    Key{"Port", &Korvex_DeviceBasicInfo::Port},
    Key{"PhoneNumber", &Korvex_DeviceBasicInfo::PhoneNumber},
    Computed{"PreventiTunesAutoStart", [](const Korvex_DeviceBasicInfo& info) { return info.PreventiTunesAutoStart; }},
};

double Percent(std::int64_t part, std::int64_t whole)
{
    return whole == 0 ? 0.0 : static_cast<double>(part) * 100.0 / static_cast<double>(whole);
}

double LifeTime(const Korvex_BatterInfo& battery)
{
    return Percent(battery.LifeTimeCapacity, battery.DesignCapacity);
}

double RawPower(const Korvex_BatterInfo& battery)
{
    return Percent(battery.RawLevel, battery.RawScale);
}

double Power(const Korvex_BatterInfo& battery)
{
    return battery.Power != 0 ? static_cast<double>(battery.Power) : RawPower(battery);
}

constexpr auto Divided(std::int64_t Korvex_BatterInfo::*field, double divisor)
{
    return [=](const Korvex_BatterInfo& battery) { return static_cast<double>(battery.*field) / divisor; };
}

constexpr double kHundredthsPerDegree = 100.0;
constexpr double kMillivoltsPerVolt = 1000.0;

constexpr Table kBatteryKeys{
    Key{"BatterySerialNumber", &Korvex_BatterInfo::BatterySerialNumber},
    Key{"CurrentCapacity", &Korvex_BatterInfo::CurrentCapacity},
    Key{"DesignCapacity", &Korvex_BatterInfo::DesignCapacity},
    Key{"MaxCapacity", &Korvex_BatterInfo::MaxCapacity},
    Key{"CycleCount", &Korvex_BatterInfo::CycleCount},
    Key{"ChargeState", &Korvex_BatterInfo::ChargeState},
    Key{"InstantAm", &Korvex_BatterInfo::InstantAm},
    Key{"UpdateTime", &Korvex_BatterInfo::UpdateTime},
    Computed{"Temperature", Divided(&Korvex_BatterInfo::Temperature, kHundredthsPerDegree)},
    Computed{"Voltage", Divided(&Korvex_BatterInfo::Voltage, kMillivoltsPerVolt)},
    Computed{"BootVoltage", Divided(&Korvex_BatterInfo::BootVoltage, kMillivoltsPerVolt)},
    Computed{"LifeTime", LifeTime},
    Computed{"RawPower", RawPower},
    Computed{"Power", Power},
};

constexpr Table kBackupSummaryKeys{
    Key{"BackupDate", &Korvex_BackupInfo::BackupDate},
    Key{"DeviceName", &Korvex_BackupInfo::DeviceName},
    Key{"OSVer", &Korvex_BackupInfo::OSVer},
    Key{"Size", &Korvex_BackupInfo::Size},
    Key{"Directory", &Korvex_BackupInfo::Directory},
    Key{"Platform", &Korvex_BackupInfo::Platform},
    Computed{"Encrypt", [](const Korvex_BackupInfo& backup) { return backup.Encrypt; }},
};

constexpr Table kRootKeys{
    Key{"RootDir", &Korvex_FileSystemInfo::RootDir},
    Key{"ShowName", &Korvex_FileSystemInfo::RootShowName},
    Key{"RootDirectoryType", &Korvex_FileSystemInfo::RootDirectoryType},
};

/// Read as a text, but written as whether there is one: `Param` may be any pointer of the host's.
struct ParamKey {
    static constexpr const char* kName = "Param";

    static void Read(const Json::Value& object, CommonPathParam& entry)
    {
        if (const Json::Value& param = json::member(object, kName); !param.isNull())
            entry.SetParamText(json::asString(param));
    }

    static void Write(const CommonPathParam& entry, Json::Value& object)
    {
        MemberOf(object, kName) = entry.Param != nullptr;
    }
};

constexpr Key kExportTypeKey{"ExportType", &CommonPathParam::ExportType, Use::ReadOnly};

constexpr Table kPathEntryKeys{
    Key{"ID", &CommonPathParam::ID},
    Key{"Path", &CommonPathParam::Path},
    Key{"ImportPath", &CommonPathParam::ImportPath, Use::ReadOnly},
    kExportTypeKey,
    ParamKey{},
};

constexpr Table kCloudEntryKeys{
    Key{"IcloudId", &CommonPathParam::IcloudId},
    Key{"IcloudPassword", &CommonPathParam::IcloudPassword},
    Key{"PhotoCount", &CommonPathParam::PhotoCount},
    Key{"ExportPath", &CommonPathParam::ExportPath},
    Key{"DeviceCode", &CommonPathParam::DeviceCode},
    Key{"Skip_Video", &CommonPathParam::Skip_Video},
    kExportTypeKey,
};

} // namespace

void CJsonConvert::JsonConvert(const std::string& text, Korvex_DeviceBasicInfo& info)
{
    ReadText(kBasicInfoKeys, text, info);
}

void CJsonConvert::JsonConvert(const Korvex_DeviceBasicInfo& info, std::string& text)
{
    text = ToText(kBasicInfoKeys, info);
}

void CJsonConvert::JsonConvert(const Korvex_BatterInfo& battery, std::string& text)
{
    text = ToText(kBatteryKeys, battery);
}

void CJsonConvert::JsonConvert(const boost::shared_ptr<Korvex_BackupInfo>& backup, std::string& text)
{
    text = ToText(kBackupSummaryKeys, *backup);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_FileSystemInfo>& roots, std::string& text)
{
    WriteList(kRootKeys, roots, text);
}

bool CJsonConvert::JsonConvert(const std::string& text, RecordList<CommonPathParam>& entries)
{
    return ReadList(kPathEntryKeys, text, entries);
}

bool CJsonConvert::JsonConvert_icloud(const std::string& text, RecordList<CommonPathParam>& entries)
{
    return ReadList(kCloudEntryKeys, text, entries);
}

void CJsonConvert::JsonConvert(const RecordList<CommonPathParam>& entries, std::string& text)
{
    WriteList(kPathEntryKeys, entries, text);
}
