#pragma once

#include "records/DeviceRecords.h"

#include <boost/shared_ptr.hpp>

#include <string>

/// Reads backup folders. A file that is missing has no lines, and a line that is not JSON is skipped, as is an element
/// of a list that is not a JSON object: it is no item. An operation that gives false leaves its `out` as it was.
class CAndroidBackupParse {
public:
    /// Replaces m_backupInfo with the description, size and lists of `folder`, their items marked for restoring. False
    /// if the folder cannot be walked; the record then holds what was found until then.
    bool LoadBackup(const std::string& folder);

    /// Describes `folder` as if it were a phone: {"Files":[{"ModifyTime","PhonePath","RealPath","Size","Type"}],
    /// "Functions"}. False if it lacks the file of its messages, contacts, calls or bookmarks.
    bool LoadBackupView(const std::string& folder, std::string& out);

    // These three turn one list `file` of a backup into the array that the host shows, and are always true. Only the
    // JSON objects of its arrays are shown.
    bool GetContactInfo(const std::string& file, std::string& out);
    bool GetSMSInfo(const std::string& file, std::string& out);
    bool GetCallHistoryInfo(const std::string& file, std::string& out);

    /// [{"BackupDate","DeviceName","Directory","Encrypt","OSVer","Size"}], of the backups directly inside
    /// `parentFolder`. False if that cannot be listed.
    bool GetAllBackupsFromDir(const std::string& parentFolder, std::string& out);

    /// True if the last LoadBackup found a list missing, or had to skip a list that it could not read, a line of one,
    /// or an element that is not an object.
    bool FoundDamage() const { return m_foundDamage; }

    /// Empty until LoadBackup has run.
    boost::shared_ptr<Korvex_BackupInfo> m_backupInfo;

private:
    bool m_foundDamage = false;
};
