#pragma once

#include "records/DeviceRecords.h"
#include "records/ItemRecords.h"

#include <boost/shared_ptr.hpp>
#include <json/forwards.h>

#include <cstddef>
#include <string>

/// Turns the JSON of the phone and the host into records, and records into JSON. The source comes first, then the
/// target. No record pointer may be empty. There is no state: any thread may convert records of its own.
///
/// - A reader of one record overwrites every field that it knows; a member that is missing, or of the wrong kind,
///   reads as the empty text or 0. A text that does not parse changes nothing, and gives false where there is a result.
/// - A reader of a list appends one new record per element of a root array, and nothing if the text does not parse.
///   An `op` other than OperationType_None replaces each new record's `Operator`. Where a reader takes `skipped`
///   and is given it, an element that is not an object is no record, and is counted there, as is anything but white
///   space or comments after the list, as for a stored list that someone has damaged; without it, such an element is a
///   record with its defaults.
/// - A writer replaces its text, or fills the caller's array from index 0.
class CJsonConvert {
public:
    // Media

    static bool JsonConvert(const std::string& text, boost::shared_ptr<Korvex_PhotoInfo>& photo);
    static void JsonConvert(const RecordList<Korvex_PhotoInfo>& photos, std::string& text);
    /// Reads a list of albums, each as a photo record.
    static void JsonConvert_2(const std::string& text, RecordList<Korvex_PhotoInfo>& albums);

    static bool JsonConvert(const std::string& text, boost::shared_ptr<Korvex_VideoInfo>& video);
    static void JsonConvert(const RecordList<Korvex_VideoInfo>& videos, std::string& text);

    static bool JsonConvert(const std::string& text, boost::shared_ptr<Korvex_MusicInfo>& track);
    static void JsonConvert(const RecordList<Korvex_MusicInfo>& tracks, std::string& text);

    static bool JsonConvert(const std::string& text, boost::shared_ptr<Korvex_RingtoneInfo>& ringtone);
    static void JsonConvert(const boost::shared_ptr<Korvex_RingtoneInfo>& ringtone, std::string& text);
    static void JsonConvert(const RecordList<Korvex_RingtoneInfo>& ringtones, std::string& text);

    static bool JsonConvert(const std::string& text, boost::shared_ptr<Korvex_EBook>& book);
    static void JsonConvert(const RecordList<Korvex_EBook>& books, std::string& text);

    static bool JsonConvert(const std::string& text, boost::shared_ptr<Korvex_FileInfo>& file);
    static void JsonConvert(const boost::shared_ptr<Korvex_FileInfo>& file, std::string& text);
    static void JsonConvert(const RecordList<Korvex_FileInfo>& files, std::string& text);

    /// The memo's `Date` becomes the current local time.
    static bool JsonConvert(const std::string& text, boost::shared_ptr<KorvexVoiceMemo>& memo);
    /// `timeZone` is in seconds, and is added to each date.
    static void JsonConvert(const RecordList<KorvexVoiceMemo>& memos, std::string& text, double timeZone);

    static void JsonConvert(const std::string& text, RecordList<Korvex_PhotoAlbum>& albums, Korvex_OperationType op,
                            std::size_t* skipped = nullptr);
    static void JsonConvert(const boost::shared_ptr<Korvex_PhotoAlbum>& album, std::string& text);
    static void JsonConvert(const RecordList<Korvex_PhotoAlbum>& albums, std::string& text);

    // Messages, calls, bookmarks, notes and applications

    static void JsonConvert(const std::string& text, RecordList<Korvex_SMSInfo>& messages, Korvex_OperationType op,
                            std::size_t* skipped = nullptr);
    static void JsonConvert(const RecordList<Korvex_SMSInfo>& messages, Json::Value& array);
    static void JsonConvert(const RecordList<Korvex_SMSInfo>& messages, std::string& text);

    static void JsonConvert(const std::string& text, RecordList<Korvex_CallHistoryInfo>& calls, Korvex_OperationType op,
                            std::size_t* skipped = nullptr);
    static void JsonConvert(const RecordList<Korvex_CallHistoryInfo>& calls, Json::Value& array);
    static void JsonConvert(const RecordList<Korvex_CallHistoryInfo>& calls, std::string& text);

    static void JsonConvert(const std::string& text, RecordList<Korvex_BookMark>& bookmarks, Korvex_OperationType op,
                            std::size_t* skipped = nullptr);
    static void JsonConvert(const RecordList<Korvex_BookMark>& bookmarks, Json::Value& array);
    static void JsonConvert(const RecordList<Korvex_BookMark>& bookmarks, std::string& text);

    static void JsonConvert(const std::string& text, RecordList<Korvex_Notes>& notes);
    static void JsonConvert(const RecordList<Korvex_Notes>& notes, std::string& text);

    static void JsonConvert(const std::string& text, RecordList<Korvex_APPInfo>& apps);
    static void JsonConvert(const RecordList<Korvex_APPInfo>& apps, Json::Value& array);
    static void JsonConvert(const RecordList<Korvex_APPInfo>& apps, std::string& text);
    /// Reads one object, such as a line of a backup's application list, and appends it. Given `skipped`, a value
    /// that is not an object is no application, and is counted there.
    static void JsonConvert_2(const std::string& text, RecordList<Korvex_APPInfo>& apps,
                              std::size_t* skipped = nullptr);
    /// Writes one application with the further member "MsgType".
    static void JsonConvert_2(const boost::shared_ptr<Korvex_APPInfo>& app, int msgType, std::string& text);

    // Contacts

    static void JsonConvert(const std::string& text, RecordList<Korvex_ContactGroupInfo>& groups);
    static void JsonConvert(const RecordList<Korvex_ContactGroupInfo>& groups, std::string& text);

    /// Sub-items are appended and keep their own marks. On Android a contact's groups are numbers, elsewhere objects.
    static void JsonConvert_Contact(Korvex_DevicePlatform platform, const std::string& text,
                                    boost::shared_ptr<Korvex_ContactInfo>& contact, Korvex_OperationType op);
    static void JsonConvert_Contact(Korvex_DevicePlatform platform, const std::string& text,
                                    RecordList<Korvex_ContactInfo>& contacts, Korvex_OperationType op,
                                    std::size_t* skipped = nullptr);
    /// Reads an Android list for the compact form, in which it then comes out the same. Pictures go undecoded into
    /// `PhotoUrl`, since decoding and encoding them would take twice as long as all the rest.
    static void JsonConvert_ContactToShow(const std::string& text, RecordList<Korvex_ContactInfo>& contacts,
                                          Korvex_OperationType op, std::size_t* skipped = nullptr);

    /// The `compact` form has no "Birthday" or "UpdateHead", and only the ID of each group. A contact with a
    /// `BirthdayDate` is written with a birthday event, and its `Birthday` is then set to that date.
    static void JsonConvert_Contact(Korvex_DevicePlatform platform, boost::shared_ptr<Korvex_ContactInfo>& contact,
                                    Json::Value& object, bool compact);
    static void JsonConvert_Contact(Korvex_DevicePlatform platform, RecordList<Korvex_ContactInfo>& contacts,
                                    Json::Value& array, bool compact);
    static void JsonConvert_Contact(Korvex_DevicePlatform platform, RecordList<Korvex_ContactInfo>& contacts,
                                    std::string& text, bool compact);

    // The device, backups and path lists

    /// The phone's numbers are appended to `PhoneNumber`.
    static void JsonConvert(const std::string& text, Korvex_DeviceBasicInfo& info);
    static void JsonConvert(const Korvex_DeviceBasicInfo& info, std::string& text);

    /// Writes degrees Celsius, volts and percentages.
    static void JsonConvert(const Korvex_BatterInfo& battery, std::string& text);

    /// Writes the summary, without the items.
    static void JsonConvert(const boost::shared_ptr<Korvex_BackupInfo>& backup, std::string& text);

    static void JsonConvert(const RecordList<Korvex_FileSystemInfo>& roots, std::string& text);

    /// False if the text does not parse.
    static bool JsonConvert(const std::string& text, RecordList<CommonPathParam>& entries);
    static bool JsonConvert_icloud(const std::string& text, RecordList<CommonPathParam>& entries);
    /// "Param" tells only whether an entry has one; `Param` is never followed.
    static void JsonConvert(const RecordList<CommonPathParam>& entries, std::string& text);
};
