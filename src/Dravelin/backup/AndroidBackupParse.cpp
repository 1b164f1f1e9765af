#include "backup/AndroidBackupParse.h"

#include "Guarded.h"
#include "backup/BackupLayout.h"
#include "backup/ListText.h"
#include "device/KorvexAndroidDevice.h"
#include "files/PendingFile.h"
#include "filesystem/XFileSystem.h"
#include "filesystem/file_utility.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>

namespace {

// Each reader appends the items of one line, and counts in `skipped` what it held that is no item: an element that is
// not an object would reach the phone, or the host's view, as an item without a single field.

template <class Record>
void ReadLine(const std::string& line, RecordList<Record>& list, std::size_t& skipped)
{
    CJsonConvert::JsonConvert(line, list, OperationType_Restore, &skipped);
}

void ReadLine(const std::string& line, RecordList<Korvex_ContactInfo>& contacts, std::size_t& skipped)
{
    CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, line, contacts, OperationType_Restore, &skipped);
}

void ReadLine(const std::string& line, RecordList<Korvex_APPInfo>& apps, std::size_t& skipped)
{
    CJsonConvert::JsonConvert_2(line, apps, &skipped);
}

/// False if anything had to be skipped: a line that holds no list, or an element of one that is no item.
template <class Record>
bool ReadList(const std::string& file, RecordList<Record>& list)
{
    bool sound = true;
    const bool read = ForEachLine(file, [&](const std::string& line) {
        const std::size_t before = list.size();
        std::size_t skipped = 0;
        ReadLine(line, list, skipped);
        if (skipped != 0 || (list.size() == before && CheckList(line) != XErrorcode_Success))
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

    // Every backup that succeeds writes each of these lists, so one that is missing was never finished, or has gone:
    // the items that it named, and the files that only it names, would silently stay behind.
    const auto load = [&](const char* name, auto& list) {
        const std::string path = layout::Entry(folder, name);
        if (!EntryExists(path) || !ReadList(path, list))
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
    std::size_t skipped = 0;
    ForEachLine(file, [&](const std::string& line) {
        CJsonConvert::JsonConvert_ContactToShow(line, contacts, OperationType_Restore, &skipped);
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
