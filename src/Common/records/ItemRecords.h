#pragma once

#include <korvex/Types.h>

#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/tuple/tuple.hpp>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// The items that a phone holds. Times that are texts, and codes that are plain numbers, are the phone's own: we store
// and forward them without looking inside.

template <class Record>
using RecordList = std::list<boost::shared_ptr<Record>>;

struct Korvex_BaseItem {
    virtual ~Korvex_BaseItem() = default;

    Korvex_OperationType Operator = OperationType_None;
    int CanDelete = 1;
    int Exist = 0;
    std::string ID;
    std::string ShowName;
};

// Media

/// A file on the phone.
struct Korvex_MediaBase : Korvex_BaseItem {
    Korvex_MediaBase() = default;

    std::string Path;
    std::uint64_t Size = 0;
    ::MediaFileType MediaFileType = MediaFileType_File;

protected:
    explicit Korvex_MediaBase(::MediaFileType kind) : MediaFileType(kind) {}
};

/// A plain file or a folder.
struct Korvex_FileInfo : Korvex_MediaBase {
    std::string ModifyTime;
    Korvex_FileType FileType = FileType_File;
};

struct Korvex_EBook : Korvex_MediaBase {
    Korvex_EBook() : Korvex_MediaBase(MediaFileType_EBook) {}

    std::string ModifyTime;
};

struct Korvex_PhotoInfo : Korvex_MediaBase {
    Korvex_PhotoInfo() : Korvex_MediaBase(MediaFileType_Photo) {}

    std::string CreateTime;
    std::string ModifyTime;
    int Width = 0;
    int Height = 0;
    int Orientation = 0;   ///< As in the EXIF tag; 0 for none.
    double Duration = 0.0; ///< Seconds.
};

struct Korvex_VideoInfo : Korvex_MediaBase {
    Korvex_VideoInfo() : Korvex_MediaBase(MediaFileType_Video) {}

    std::string CreateTime;
    std::string ModifyTime;
    int Duration = 0; ///< Seconds.
};

struct Korvex_MusicInfo : Korvex_MediaBase {
    Korvex_MusicInfo() : Korvex_MediaBase(MediaFileType_Music) {}

    std::string Album;
    std::string Artist;
    int Duration = 0; ///< Seconds.
    int AudioType = 0;
};

struct Korvex_RingtoneInfo : Korvex_MusicInfo {
    Korvex_RingtoneInfo() { MediaFileType = MediaFileType_Ringtone; }
};

struct KorvexVoiceMemo : Korvex_MediaBase {
    KorvexVoiceMemo() : Korvex_MediaBase(MediaFileType_VoiceMemo) {}

    double Date = 0.0;     ///< Seconds since 2001-01-01.
    double Duration = 0.0; ///< Seconds.
};

/// An album of photos, videos or music.
struct Korvex_PhotoAlbum : Korvex_BaseItem {
    Korvex_PhotoAlbum() { CanDelete = 0; }

    int Count = 0;
    int CanImport = 1;
    int CanDeleteChild = 1;
};

// Contacts

constexpr int kLabelTypeBirthday = 24;
constexpr int kLabelTypeUnset = 99;

/// A contact or a part of one. A part's `ShowName` is its label.
struct Korvex_ContactBaseItem : Korvex_BaseItem {
    int LabelType = kLabelTypeUnset;
};

struct Korvex_PhoneInfo : Korvex_ContactBaseItem {
    std::string Name; ///< The number.
};

struct Korvex_EmailInfo : Korvex_ContactBaseItem {
    std::string Name; ///< The address.
};

struct Korvex_URLInfo : Korvex_ContactBaseItem {
    std::string Name; ///< The web address.
};

struct Korvex_EventInfo : Korvex_ContactBaseItem {
    std::string Name; ///< The date.
};

struct Korvex_IMInfo : Korvex_ContactBaseItem {
    std::string Name; ///< The messaging handle.
};

struct Korvex_AddressInfo : Korvex_ContactBaseItem {
    std::string City;
    std::string Country;
    std::string CountryCode;
    std::string PostalCode;
    std::string State;
    std::string Street;
};

struct Korvex_ContactGroupInfo : Korvex_ContactBaseItem {
    std::list<std::string> Member; ///< The `ID` of each contact in the group.
};

struct Korvex_ContactInfo : Korvex_ContactBaseItem {
    std::string FirstName;
    std::string MiddleName;
    std::string LastName;
    std::string Company;
    std::string Department;
    std::string Job;
    std::string AcountName;
    std::string NickerName;
    std::string Birthday;      ///< Year/month/day.
    double BirthdayDate = 0.0; ///< Seconds since 2001-01-01; less than 1 for none.
    std::vector<boost::shared_ptr<Korvex_PhoneInfo>> Phone;
    std::vector<boost::shared_ptr<Korvex_EmailInfo>> Email;
    std::vector<boost::shared_ptr<Korvex_ContactGroupInfo>> Group;
    std::vector<boost::shared_ptr<Korvex_IMInfo>> IM;
    std::vector<boost::shared_ptr<Korvex_AddressInfo>> Address;
    std::vector<boost::shared_ptr<Korvex_URLInfo>> URL;
    std::vector<boost::shared_ptr<Korvex_EventInfo>> Event;
    std::string Note;
    /// The picture's bytes, their number, and the picture's own change mark.
    boost::tuple<boost::shared_array<unsigned char>, int, Korvex_OperationType> Photo;
    std::string PhotoUrl; ///< In place of `Photo`, for a contact that is only passed on as JSON.
};

// Everything else

/// A text message. `ShowName` and `Phone` are the correspondent's.
struct Korvex_SMSInfo : Korvex_BaseItem {
    std::string Phone;
    std::string Content;
    int MsgType = 0;
    std::string Date;
    int Read = 0;
};

/// A call. `ShowName` and `Number` are the other party's.
struct Korvex_CallHistoryInfo : Korvex_BaseItem {
    std::string Number;
    int Duration = 0; ///< Seconds.
    std::string Date;
    int Type = 0;
};

/// An installed application. `ID` is its package name.
struct Korvex_APPInfo : Korvex_BaseItem {
    std::int64_t Size = 0;
    std::string Ver;
    int Vercode = 0;
    std::int16_t Location = 0;
    std::int16_t AppType = 0;
    std::string APPPath; ///< The package file on the phone.
    bool ShareDocument = true;
};

/// A browser bookmark. `ShowName` is its title.
struct Korvex_BookMark : Korvex_BaseItem {
    std::string ParentID;
    std::string WebSite;
    int BookMark = 1; ///< The kind of entry.
    int Position = 1;
};

struct Korvex_Notes : Korvex_BaseItem {
    std::string Author;
    std::string Content;
    std::string ContentType;
    std::string Subject;
    std::string CreateTime;
    std::string ModifyTime;
    std::vector<std::string> Image;
};
