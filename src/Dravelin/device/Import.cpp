// Sending lists of local files to the phone.

#include "Guarded.h"
#include "device/KorvexAndroidDevice.h"
#include "device/PathList.h"
#include "files/MediaRecord.h"
#include "files/Upload.h"
#include "records/JsonCovert.h"

#include <type_traits>

namespace {

/// The empty text for applications.
std::string RecordsText(MediaFileType type, const RecordList<Korvex_MediaBase>& records)
{
    std::string text;
    WithNewRecord(type, [&](auto sample) {
        using Record = typename decltype(sample)::element_type;
        RecordList<Record> typed;
        for (const auto& record : records)
            typed.push_back(boost::static_pointer_cast<Record>(record));
        if constexpr (std::is_same_v<Record, KorvexVoiceMemo>)
            CJsonConvert::JsonConvert(typed, text, 0.0);
        else
            CJsonConvert::JsonConvert(typed, text);
    });
    return text;
}

} // namespace

XErrorcode CKorvexAndroidDevice::InterImportFile(MediaFileType type, const std::string& files,
                                                 const std::string& phoneFolder, ProgressSink progress, int* cancel,
                                                 std::string& imported, const std::string& albumId)
{
    return Guarded([&] {
        if (type < MediaFileType_File || type > MediaFileType_VoiceMemo)
            return XErrorcode_Failure;
        CopyFileParam model;
        model.PhoneDir = phoneFolder;
        model.Cancel = cancel;
        model.Callback = progress;
        model.MediaFileType = type;
        model.AlbumID = albumId;

        RecordList<CommonPathParam> entries;
        RecordList<Korvex_MediaBase> arrived;
        const XErrorcode result = ReadPathList(files, entries)
                                      ? UploadAll(CAndroidFileSystem(this), model, entries, &arrived)
                                      : XErrorcode_BadJson;
        imported = RecordsText(type, arrived);
        return result;
    });
}

XErrorcode CKorvexAndroidDevice::ImportEBook(std::string& files, std::string& albumId, ProgressSink progress,
                                             int* cancel, std::string& imported)
{
    return InterImportFile(MediaFileType_EBook, files, "", progress, cancel, imported, albumId);
}

XErrorcode CKorvexAndroidDevice::ImportPhoto(std::string& files, std::string& albumId, ProgressSink progress,
                                             int* cancel, std::string& imported)
{
    return InterImportFile(MediaFileType_Photo, files, "", progress, cancel, imported, albumId);
}

XErrorcode CKorvexAndroidDevice::ImportVideo(std::string& files, std::string& albumId, ProgressSink progress,
                                             int* cancel, std::string& imported)
{
    return InterImportFile(MediaFileType_Video, files, "", progress, cancel, imported, albumId);
}

XErrorcode CKorvexAndroidDevice::ImportMusic(std::string& files, std::string& albumId, ProgressSink progress,
                                             int* cancel, std::string& imported)
{
    return InterImportFile(MediaFileType_Music, files, "", progress, cancel, imported, albumId);
}

XErrorcode CKorvexAndroidDevice::ImportRingtone(std::string& files, ProgressSink progress, int* cancel,
                                                std::string& imported)
{
    return InterImportFile(MediaFileType_Ringtone, files, "", progress, cancel, imported, "");
}

XErrorcode CKorvexAndroidDevice::AddVoiceMemo(std::string& files, ProgressSink progress, std::string& imported)
{
    return InterImportFile(MediaFileType_VoiceMemo, files, "", progress, nullptr, imported, "");
}
