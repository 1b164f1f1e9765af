#pragma once

#include "records/ItemRecords.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What describes a phone or a backup as a whole, and the parameters of file transfers.

class IProgressCallback;

struct Korvex_DeviceBasicInfo {
    std::string DeviceName;
    std::string Brand;
    std::string Model;
    std::string SDKVersionName;
    std::string Resolution;
    int Root = 0;
    int SDKVersionID = 0;
    std::string SerialNum;
    std::string IMEI;
    std::string IMSI;
    std::string MAC;
    std::string AppChannelName; ///< Of the companion application.
    int AppVersionCode = 0;     ///< Of the companion application.
    int Power = 0;
    std::int64_t SDSize = 0;
    std::int64_t SDAvaSize = 0;
    std::int64_t MemorySize = 0;
    std::int64_t MemoryAvaSize = 0;
    std::int64_t APKSize = 0;
    std::int64_t AudioSize = 0;
    std::int64_t VideoSize = 0;
    std::int64_t PicSize = 0;
    std::int64_t EBookSize = 0;
    std::string PrivateIP;
    int Port = 0;
    std::vector<std::string> PhoneNumber;
    bool PreventiTunesAutoStart = false;
};

struct Korvex_BatterInfo {
    std::string BatterySerialNumber;
    std::int64_t MaxCapacity = 0;
    std::int64_t CurrentCapacity = 0;
    std::int64_t DesignCapacity = 0;
    std::int64_t LifeTimeCapacity = 0;
    std::int64_t CycleCount = 0;
    std::int64_t Temperature = 0; ///< Hundredths of a degree Celsius.
    std::int64_t Voltage = 0;     ///< Millivolts.
    std::int64_t BootVoltage = 0; ///< Millivolts.
    std::int64_t InstantAm = 0;
    std::uint8_t ChargeState = 0; ///< 1 while charging.
    std::int64_t Power = 0;
    std::int64_t UpdateTime = 0; ///< Seconds since 2001-01-01, local time.
    std::int64_t RawLevel = 0;
    std::int64_t RawScale = 0; ///< The `RawLevel` of a full battery.
};

/// One backup folder, loaded.
struct Korvex_BackupInfo {
    std::string BackupDate;
    std::string DeviceName;
    std::string DeviceType;
    std::string SerialNum;
    std::string OSVer;
    std::string Directory;
    RecordList<Korvex_ContactInfo> Contacts;
    RecordList<Korvex_PhotoAlbum> PhotoAlbums;
    RecordList<Korvex_PhotoAlbum> VideoAlbums;
    RecordList<Korvex_PhotoAlbum> MusicAlbums;
    RecordList<Korvex_SMSInfo> Messages;
    RecordList<Korvex_APPInfo> Apps;
    RecordList<Korvex_CallHistoryInfo> CallHistory;
    RecordList<Korvex_BookMark> BookMarks;
    bool Encrypt = false;
    int Platform = 0;       ///< A Korvex_DevicePlatform, or 0.
    std::uint64_t Size = 0; ///< Bytes, of all files in the folder.
};

/// One root folder of the phone's file system.
struct Korvex_FileSystemInfo : Korvex_BaseItem {
    std::string RootDir;
    std::string RootShowName;
    std::string RootDirectoryType;
};

/// One entry of a path list that the host passes to a deletion, an import or a copy.
struct CommonPathParam {
    std::string ID; ///< The item's identifier, or the destination of a copy.
    std::string Path;
    std::string ImportPath;
    const char* Param = nullptr; ///< The host's own value, handed back in progress reports.
    int ExportType = 0;

    // Cloud export only.
    std::string DeviceCode;
    std::string IcloudId;
    std::string IcloudPassword;
    int PhotoCount = 0;
    std::string ExportPath;
    std::string Skip_Video;

    /// Points `Param` at a text that lives as long as this entry or any copy of it.
    void SetParamText(std::string text)
    {
        m_paramText = std::make_shared<const std::string>(std::move(text));
        Param = m_paramText->c_str();
    }

private:
    std::shared_ptr<const std::string> m_paramText;
};

/// What a job of several files lends to each of its transfers, so that their reports describe the whole job.
struct ProgressCallbackParam {
    int Total = 0;             ///< The job's steps; 0 is reported as 1.
    int Current = 0;           ///< The running step; 0 is reported as 1.
    std::string Text;          ///< Unless empty, replaces the transfer's own status text.
    const char* Argument = ""; ///< The caller's own value. Not owned.
    float BytesBefore = 0.0F;  ///< Moved by the job's earlier transfers.
    float BytesTotal = 1.0F;
};

/// One file transfer, to or from the phone.
struct CopyFileParam {
    std::string SrcPath;
    std::string PhoneDir; ///< To the phone: the folder that `DestPath` lies in, or empty if that is a full path.
    std::string DestPath;
    int* Cancel = nullptr;                         ///< Not owned. Null if the transfer cannot be cancelled.
    ProgressCallbackParam* Progress = nullptr;     ///< Not owned. Null for a transfer on its own.
    boost::shared_ptr<IProgressCallback> Callback; ///< Empty for no reports.
    /// To the phone: if set to any record, it is replaced by the phone's description of the new file.
    boost::shared_ptr<Korvex_MediaBase> Result;
    int MediaFileType = 0; ///< To the phone: a ::MediaFileType, which also selects the class of `Result`.
    std::string AlbumID;   ///< To the phone: the receiving album.
};
