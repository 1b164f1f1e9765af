#include "backup/AndroidBackupParse.h"

#include "Guarded.h"
#include "backup/BackupLayout.h"
#include "backup/ListText.h"
#include "device/KorvexAndroidDevice.h"
#include "filesystem/XFileSystem.h"
#include "filesystem/file_utility.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>

namespace {

template <class Record>
void ReadLine(const std::string& line, RecordList<Record>& list)
{
    CJsonConvert::JsonConvert(line, list, OperationType_Restore);
}

void ReadLine(const std::string& line, RecordList<Korvex_ContactInfo>& contacts)
{
    CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, line, contacts, OperationType_Restore);
}

void ReadLine(const std::string& line, RecordList<Korvex_APPInfo>& apps)
{
    CJsonConvert::JsonConvert_2(line, apps);
}

/// False if anything had to be skipped.
template <class Record>
bool ReadList(const std::string& file, RecordList<Record>& list)
{
    bool sound = true;
    const bool read = ForEachLine(file, [&](const std::string& line) {
        const std::size_t before = list.size();
        ReadLine(line, list);
        if (list.size() == before && CheckList(line) != XErrorcode_Success)
            sound = false;
    });
    return read && sound;
}

template <class Record>
bool ListFileAsArray(const std::string& file, std::string& out)
{
    RecordList<Record> list;
    ReadList(file, list);
    CJsonConvert::JsonConvert(list, out);
    return true;
}

void ReadDescription(const std::string& folder, Korvex_BackupInfo& backup)
{
    Json::Value info;
    bool found = false;
    ForEachLine(layout::Entry(folder, layout::kInfo),
                [&](const std::string& line) { found = found || json::parse(line, info); });
    for (const auto& [name, field] : layout::kInfoMembers)
        backup.*field = json::asString(json::member(info, name));
}

/// False if the walk failed; the size is then that of the files that it had passed.
bool ReadSummary(const std::string& folder, Korvex_BackupInfo& backup)
{
    ReadDescription(folder, backup);
    FileEnumList entries;
    long long size = 0;
    const bool walked = CXFileSystem::RecurseEnumFilePathEx(EnumType_All, folder, 1, layout::kMaxDepth, entries, &size);
    backup.Size = size;
    return walked;
}

} // namespace

bool CAndroidBackupParse::LoadBackup(const std::string& folder)
{
    m_backupInfo = boost::make_shared<Korvex_BackupInfo>();
    m_foundDamage = false;
    Korvex_BackupInfo& backup = *m_backupInfo;
    if (!ReadSummary(folder, backup))
        return false;

    const auto load = [&](const char* name, auto& list) {
        if (!ReadList(layout::Entry(folder, name), list))
            m_foundDamage = true;
    };
    load(layout::kContacts, backup.Contacts);
    for (const layout::MediaKind& kind : layout::kMediaKinds)
        load(kind.albumList, backup.*kind.albums);
    load(layout::kMessages, backup.Messages);
    load(layout::kCalls, backup.CallHistory);
    load(layout::kBookmarks, backup.BookMarks);
    load(layout::kApps, backup.Apps);
    return true;
}

bool CAndroidBackupParse::GetContactInfo(const std::string& file, std::string& out)
{
    RecordList<Korvex_ContactInfo> contacts;
    ForEachLine(file, [&](const std::string& line) {
        CJsonConvert::JsonConvert_ContactToShow(line, contacts, OperationType_Restore);
    });
    CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, contacts, out, true);
    return true;
}

bool CAndroidBackupParse::GetSMSInfo(const std::string& file, std::string& out)
{
    return ListFileAsArray<Korvex_SMSInfo>(file, out);
}

bool CAndroidBackupParse::GetCallHistoryInfo(const std::string& file, std::string& out)
{
    return ListFileAsArray<Korvex_CallHistoryInfo>(file, out);
}

bool CAndroidBackupParse::GetAllBackupsFromDir(const std::string& parentFolder, std::string& out)
{
    FileEnumList folders;
    if (!CXFileSystem::RecurseEnumFilePathEx(EnumType_Folder, parentFolder, 1, 1, folders, nullptr))
        return false;

    Json::Value summaries(Json::arrayValue);
    for (const auto& folder : folders) {
        if (!ku::filesystem::file_utility::is_file_exist(layout::Entry(folder->path, layout::kInfo).c_str()))
            continue;
        Korvex_BackupInfo backup;
        ReadSummary(folder->path, backup);
        summaries.append(json::object({{"BackupDate", backup.BackupDate},
                                       {"DeviceName", backup.DeviceName},
                                       {"Directory", folder->path},
                                       {"Encrypt", backup.Encrypt},
                                       {"OSVer", backup.OSVer},
                                       {"Size", static_cast<double>(backup.Size)}}));
    }
    out = json::toSimpleString(summaries);
    return true;
}

XErrorcode CKorvexAndroidDevice::GetBackupInfo(std::string& folder, std::string& json)
{
    return Guarded([&] {
        CAndroidBackupParse parser;
        const bool loaded = parser.LoadBackup(folder);
        CJsonConvert::JsonConvert(parser.m_backupInfo, json);
        return loaded ? XErrorcode_Success : XErrorcode_BackupNotLoaded;
    });
}
