// Sending lists of local files to the phone.

#include "Guarded.h"
#include "device/KorvexAndroidDevice.h"
#include "device/PathList.h"
#include "files/AndroidFileSystem.h"
#include "files/MediaRecord.h"
#include "files/StepResults.h"
#include "filesystem/file_utility.h"
#include "records/JsonCovert.h"

#include <numeric>
#include <type_traits>
#include <vector>

namespace {

std::vector<std::int64_t> LocalSizes(const RecordList<CommonPathParam>& entries)
{
    std::vector<std::int64_t> sizes;
    for (const auto& entry : entries)
        sizes.push_back(ku::filesystem::file_utility::get_filesize(entry->Path.c_str()));
    return sizes;
}

/// Uploads each entry as a copy of `model`, and appends the records of those that arrived.
XErrorcode UploadAll(CAndroidFileSystem files, const CopyFileParam& model, const RecordList<CommonPathParam>& entries,
                     RecordList<Korvex_MediaBase>& arrived)
{
    const std::vector<std::int64_t> sizes = LocalSizes(entries);
    ProgressCallbackParam whole;
    whole.Total = static_cast<int>(entries.size());
    whole.BytesTotal = static_cast<float>(std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0}));

    StepResults results;
    for (const auto& entry : entries) {
        const std::int64_t size = sizes[whole.Current++];
        whole.Argument = entry->Param;
        auto job = boost::make_shared<CopyFileParam>(model);
        job->SrcPath = entry->Path;
        job->DestPath = entry->ID;
        job->Progress = &whole;
        WithNewRecord(job->MediaFileType, [&](auto record) { job->Result = record; });

        const XErrorcode result = files.CopyFileToDevice(job);
        if (results.Add(result))
            arrived.push_back(job->Result);
        else if (result == XErrorcode_Unauthorized || result == XErrorcode_Failure)
            break;
        whole.BytesBefore += static_cast<float>(size);
    }
    return results.LastOrFirstFailure();
}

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
                                      ? UploadAll(CAndroidFileSystem(this), model, entries, arrived)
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
