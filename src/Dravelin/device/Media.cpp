// The phone's photos, videos, music, ringtones, e-books and voice memos.

#include "Ascii.h"
#include "Guarded.h"
#include "device/KorvexAndroidDevice.h"
#include "device/MediaRequests.h"
#include "device/PathList.h"
#include "files/AndroidFileSystem.h"
#include "json/JsonText.h"

namespace {

// The companion of either mode answers to this package name.
constexpr const char* kPlayQuery = "?Play=1&pkg=com.vantiqo.plintra&module=trelling";

XErrorcode FetchThumbnail(CKorvexAndroidDevice& device, CommandType type, const std::string& id, int width,
                          const std::string& localFile, const std::string& path)
{
    return Guarded([&] {
        return device.InterHttpFile(type, json::objectText({{"ID", id}, {"Path", path}, {"Width", width}}), localFile);
    });
}

Json::Value RingtoneAlbum(const std::string& ringtoneReply)
{
    Json::Value ringtones;
    json::parse(ringtoneReply, ringtones);
    return json::object({{"AlbumID", std::string(kRingtoneAlbumId)},
                         {"AlbumName", "$Ringtones$"},
                         {"CanDeleteAlbum", 0},
                         {"CanDeleteChild", 1},
                         {"CanImport", 1},
                         {"Count", static_cast<int>(json::size(ringtones))}});
}

bool IsReadOnlyByElements(const std::string& reply)
{
    Json::Value whole;
    return !json::parse(reply, whole) && json::parseElements(reply, [](const Json::Value&) {});
}

std::string WithRingtoneAlbum(const std::string& albumReply, const std::string& ringtoneReply)
{
    Json::Value albums;
    if (json::parse(albumReply, albums)) {
        if (!albums.isArray())
            albums = Json::Value(Json::arrayValue);
        albums.append(RingtoneAlbum(ringtoneReply));
    }
    return json::toSimpleString(albums);
}

} // namespace

// Albums

XErrorcode CKorvexAndroidDevice::GetEBookAlbum(std::string& albums)
{
    return Guarded([&] { return Fetch(CommandType_GetEBookAlbum, "", albums); });
}

XErrorcode CKorvexAndroidDevice::GetPhotoAlbum(std::string& albums)
{
    return Guarded([&] { return Fetch(CommandType_GetPhotoAlbum, "", albums); });
}

XErrorcode CKorvexAndroidDevice::GetVideoAlbum(std::string& albums)
{
    return Guarded([&] { return Fetch(CommandType_GetVideoAlbum, "", albums); });
}

XErrorcode CKorvexAndroidDevice::GetMusicAlbum(std::string& albums)
{
    return Guarded([&] {
        std::string made;
        std::string albumReply;
        std::string ringtoneReply;
        const XErrorcode result = ListMusicAlbums(made, albumReply, ringtoneReply);
        // A refused album list decides, also when the ringtones asked for after it do not arrive.
        if (const XErrorcode refusal = RefusalIn(albumReply))
            return refusal;
        if (const XErrorcode refusal = Judged(result, ringtoneReply); refusal != result)
            return refusal;
        // Albums that are read one by one, but nested too deep to be read as one tree, cannot take the ringtone album:
        // "null" would pass for a phone that has none.
        if (result == XErrorcode_Success && IsReadOnlyByElements(albumReply))
            return XErrorcode_Failure;
        albums = std::move(made);
        return result;
    });
}

XErrorcode CKorvexAndroidDevice::ListMusicAlbums(std::string& albums, std::string& albumReply,
                                                 std::string& ringtoneReply, BlankAlbums blank)
{
    XErrorcode result = Fetch(CommandType_GetMusicAlbum, "", albumReply);
    albums = albumReply;
    const bool noAlbums = blank == BlankAlbums::NoAlbums && IsBlank(albumReply);
    if (result != XErrorcode_Success || (albumReply.empty() && !noAlbums))
        return result;
    result = SendSimpleCommand(CommandType_GetMusic, RingtonePageArgument(0, kNoLimit), ringtoneReply);
    if (result == XErrorcode_Success)
        albums = WithRingtoneAlbum(noAlbums ? "[]" : albumReply, ringtoneReply);
    return result;
}

// Lists

XErrorcode CKorvexAndroidDevice::GetEBook(std::string& albumId, ListSink sink, std::string& userText)
{
    return Guarded([&] {
        return DeliverList(CommandType_GetEBook, json::objectText({{"AlbumID", albumId}}), sink, userText);
    });
}

XErrorcode CKorvexAndroidDevice::GetPhoto(std::string& albumId, int start, int limit, ListSink sink,
                                          std::string& userText)
{
    return Guarded(
        [&] { return DeliverList(CommandType_GetPhoto, AlbumPageArgument(albumId, start, limit), sink, userText); });
}

XErrorcode CKorvexAndroidDevice::GetVideo(std::string& albumId, int start, int limit, ListSink sink,
                                          std::string& userText)
{
    return Guarded(
        [&] { return DeliverList(CommandType_GetVideo, AlbumPageArgument(albumId, start, limit), sink, userText); });
}

XErrorcode CKorvexAndroidDevice::GetMusic(std::string&, int start, int limit, ListSink sink, std::string& userText)
{
    return Guarded([&] { return DeliverList(CommandType_GetMusic, MusicPageArgument(start, limit), sink, userText); });
}

XErrorcode CKorvexAndroidDevice::GetRingtone(ListSink sink, std::string& userText)
{
    return Guarded(
        [&] { return DeliverList(CommandType_GetMusic, RingtonePageArgument(0, kNoLimit), sink, userText); });
}

XErrorcode CKorvexAndroidDevice::GetVoiceMemo(ListSink sink, std::string& userText)
{
    return Guarded([&] { return DeliverList(CommandType_GetVoiceMemo, kWholeList, sink, userText); });
}

// Thumbnails and covers

XErrorcode CKorvexAndroidDevice::GetPhotoShortcut(std::string& id, int width, std::string& localFile, std::string& path)
{
    return FetchThumbnail(*this, CommandType_GetPhotoShortcut, id, width, localFile, path);
}

XErrorcode CKorvexAndroidDevice::GetVideoShortcut(std::string& id, int width, std::string& localFile, std::string& path)
{
    return FetchThumbnail(*this, CommandType_GetVideoShortcut, id, width, localFile, path);
}

XErrorcode CKorvexAndroidDevice::GetMusicShortcut(std::string& id, int width, std::string& localFile, std::string& path)
{
    return FetchThumbnail(*this, CommandType_GetMusicShortcut, id, width, localFile, path);
}

// Deletions

XErrorcode CKorvexAndroidDevice::DeleteMediaFile(MediaFileType type, std::string& files)
{
    return Guarded([&] {
        RecordList<CommonPathParam> entries;
        if (!ReadPathList(files, entries))
            return XErrorcode_BadJson;
        for (const auto& entry : entries) {
            const XErrorcode result = CAndroidFileSystem(this).DeleteFile(type, entry->ID, entry->Path);
            if (result != XErrorcode_Success)
                return result;
        }
        return XErrorcode_Success;
    });
}

XErrorcode CKorvexAndroidDevice::DeleteEBook(std::string& files)
{
    return DeleteMediaFile(MediaFileType_EBook, files);
}

XErrorcode CKorvexAndroidDevice::DeletePhoto(std::string& files)
{
    return DeleteMediaFile(MediaFileType_Photo, files);
}

XErrorcode CKorvexAndroidDevice::DeleteVideo(std::string& files)
{
    return DeleteMediaFile(MediaFileType_Video, files);
}

XErrorcode CKorvexAndroidDevice::DeleteMusic(std::string& files)
{
    return DeleteMediaFile(MediaFileType_Music, files);
}

XErrorcode CKorvexAndroidDevice::DeleteRingtone(std::string& files)
{
    return DeleteMediaFile(MediaFileType_Ringtone, files);
}

XErrorcode CKorvexAndroidDevice::DeleteVoiceMemo(std::string& files)
{
    return DeleteMediaFile(MediaFileType_VoiceMemo, files);
}

// Playing

XErrorcode CKorvexAndroidDevice::SetRingtone(std::string& id, Korvex_RingtoneMode mode)
{
    return Guarded([&] {
        return SendAndJudge(CommandType_SetRingtone, json::objectText({{"ID", id}, {"Type", static_cast<int>(mode)}}));
    });
}

XErrorcode CKorvexAndroidDevice::GetMediaPlayUrl(std::string& url, const std::string& path)
{
    return Guarded([&] {
        url = BaseAddress() + path + kPlayQuery;
        return XErrorcode_Success;
    });
}
