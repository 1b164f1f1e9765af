// Copying a phone into a backup folder.

#include "DravelinModule.h"
#include "HostCalls.h"
#include "TimeCovert.h"
#include "backup/BackupLayout.h"
#include "backup/ListText.h"
#include "backup/MediaNames.h"
#include "device/KorvexAndroidDevice.h"
#include "device/MediaRequests.h"
#include "files/LocalCopy.h"
#include "filesystem/dir_utility.h"
#include "filesystem/file_utility.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>

#include <set>

#include <sys/stat.h>

namespace {

constexpr int kPhases = 6;
constexpr int kMusicPage = 500;

/// The AppType of what the user has installed.
constexpr int kUserApp = 2;

/// A progress report.
struct Stage {
    int phase;
    float percent;
};

constexpr Stage kAlbumListStage{1, 10.0F};
constexpr Stage kPhotoStage{1, 10.0F};
constexpr Stage kVideoStage{2, 20.0F};
constexpr Stage kMusicStage{3, 30.0F};
constexpr Stage kAppStage{6, 80.0F};

struct PersonalList {
    const char* file;
    CommandType command;
    const char* argument;
    Stage stage;
    const char* whenEmpty; ///< The file's content for an empty reply.
};

constexpr PersonalList kPersonalLists[] = {
    {layout::kContacts, CommandType_GetContact, kWholeList, {2, 40.0F}, "\n"},
    {layout::kMessages, CommandType_GetSMS, kWholeList, {3, 40.0F}, ""},
    {layout::kCalls, CommandType_GetCallhistroy, kWholeList, {4, 60.0F}, ""},
    {layout::kBookmarks, CommandType_GetBookmark, "", {5, 80.0F}, "\n"},
};

/// The outcome of a request for a list.
struct ListReply {
    XErrorcode request = XErrorcode_Success; ///< Whether a reply came.
    bool complete = false;                   ///< Whether it is the whole list.
    /// Whether it is worth storing where there is no list yet: the phone sent one, even if we cannot read all of it.
    /// A failed request or a refusal sends none, and an empty list in its place would pass for a phone without items.
    bool sent = false;
    /// Empty after a refusal or a failed request, but for the music albums, whose text is what could be made of the
    /// album and ringtone replies. A reply that we cannot read is kept, as someone else may be able to.
    std::string text;
};

XErrorcode CheckDescription(const std::string& reply)
{
    Json::Value parsed;
    if (reply.empty() || (json::parse(reply, parsed) && parsed.isObject()))
        return XErrorcode_Success;
    return FailureIn(reply);
}

// A list reply of several values is stored as it came, and a restore reads every one of them, so the lists that the
// backup walks itself are read in the same way: what it leaves out of one could never be restored.

/// The entries for a LocalCopy, each with the item's file name as its ID.
RecordList<CommonPathParam> CopyEntries(const std::string& itemList)
{
    RecordList<CommonPathParam> entries;
    ForEachStoredLine(itemList, [&](const std::string& line) {
        json::parseElements(line, [&](const Json::Value& item) {
            const auto& entry = entries.emplace_back(boost::make_shared<CommonPathParam>());
            entry->Path = json::asString(json::member(item, "Path"));
            entry->ID = MediaFileName(json::asString(json::member(item, "ShowName")), entry->Path);
        });
    });
    return entries;
}

RecordList<Korvex_PhotoAlbum> AlbumsOf(const std::string& albumList)
{
    RecordList<Korvex_PhotoAlbum> albums;
    ForEachStoredLine(albumList,
                      [&](const std::string& line) { CJsonConvert::JsonConvert(line, albums, OperationType_None); });
    return albums;
}

RecordList<Korvex_APPInfo> AppsToSave(const std::string& appList)
{
    RecordList<Korvex_APPInfo> apps;
    ForEachStoredLine(appList, [&](const std::string& line) { CJsonConvert::JsonConvert(line, apps); });
    const std::string companion = _AtlModuleAndroid.Companion().package;
    apps.remove_if([&](const auto& app) { return app->AppType != kUserApp || app->ID == companion; });
    return apps;
}

/// One run. A phase returns 0 for the run to go on; a failure that does not end the run is kept in m_results.
class BackupWriter {
public:
    BackupWriter(CKorvexAndroidDevice& device, std::string folder, IKorvexDevice::ProgressSink progress, int* cancel,
                 void* user)
        : m_device(device), m_folder(std::move(folder)), m_progress(std::move(progress)), m_cancel(cancel),
          m_user(static_cast<const char*>(user))
    {}

    XErrorcode Run();

private:
    XErrorcode SaveDescription();
    XErrorcode SaveMedia();
    XErrorcode SavePersonalLists();
    XErrorcode SaveApps();

    XErrorcode SaveAlbums(const layout::MediaKind& kind, CommandType itemCommand, Stage stage, const ListReply& albums);
    XErrorcode SaveAlbum(const std::string& folder, CommandType itemCommand, const std::string& albumId);
    XErrorcode ListItems(CommandType command, const std::string& albumId, RecordList<CommonPathParam>& entries);
    XErrorcode ListMusic(const std::string& albumId, RecordList<CommonPathParam>& entries);
    void SavePersonalList(const PersonalList& list);
    void SavePackages(const RecordList<Korvex_APPInfo>& apps, bool listComplete);
    XErrorcode SavePackage(const Korvex_APPInfo& app, float before, float share);

    ListReply RequestList(CommandType command, const std::string& argument);
    ListReply RequestMusicAlbums();

    bool Has(const char* name) const { return EntryExists(layout::Entry(m_folder, name)); }
    bool IsEmpty(const char* name) const;
    void WriteFile(const char* name, const std::string& content);
    void MakeFolder(const std::string& path);

    bool Cancelled() const { return IsCancelled(m_cancel); }
    void Report(Stage stage) const { ReportProgress(m_progress, kPhases, stage.phase, m_user, 100.0F, stage.percent); }

    CKorvexAndroidDevice& m_device;
    const std::string m_folder;
    const IKorvexDevice::ProgressSink m_progress;
    int* const m_cancel;
    const char* const m_user;
    StepResults m_results;
};

XErrorcode BackupWriter::Run()
{
    Log("Backup begin");
    if (m_folder.empty())
        return XErrorcode_Failure; // The files would land in the host's working directory.
    MakeFolder(m_folder);
    for (const auto phase : {&BackupWriter::SaveDescription, &BackupWriter::SaveMedia, &BackupWriter::SavePersonalLists,
                             &BackupWriter::SaveApps}) {
        if (const XErrorcode result = (this->*phase)(); result != XErrorcode_Success)
            return result;
        if (Cancelled())
            return XErrorcode_Cancelled;
    }
    Log("Backup end");
    return m_results.FirstFailure();
}

XErrorcode BackupWriter::SaveDescription()
{
    std::string description;
    std::string reply;
    if (const XErrorcode result = m_device.DescribePhone(0, description, reply); result != XErrorcode_Success)
        return result;
    if (Cancelled())
        return XErrorcode_Cancelled;

    Korvex_DeviceBasicInfo phone;
    CJsonConvert::JsonConvert(description, phone);
    Korvex_BackupInfo info;
    info.BackupDate = CTimeCovert::LocalTimeSpanToString();
    info.DeviceName = info.DeviceType = phone.Brand + phone.Model;
    info.OSVer = phone.SDKVersionName;
    info.SerialNum = phone.SerialNum;
    if (m_results.Add(CheckDescription(reply)) || !Has(layout::kInfo))
        WriteFile(layout::kInfo, layout::InfoText(info));
    return XErrorcode_Success;
}

XErrorcode BackupWriter::SaveMedia()
{
    Report(kAlbumListStage);
    const ListReply photos = RequestList(CommandType_GetPhotoAlbum, "");
    const ListReply videos = RequestList(CommandType_GetVideoAlbum, "");
    const ListReply music = RequestMusicAlbums();

    XErrorcode result = videos.request;
    if (result == XErrorcode_Success)
        result = SaveAlbums(layout::kPhotos, CommandType_GetPhoto, kPhotoStage, photos);
    if (result == XErrorcode_Success)
        result = SaveAlbums(layout::kVideos, CommandType_GetVideo, kVideoStage, videos);
    if (result == XErrorcode_Success)
        result = SaveAlbums(layout::kMusic, CommandType_GetMusic, kMusicStage, music);
    return result;
}

// An album list is written once its albums are saved, and only if each of them was saved whole: a restore sends every
// file of the folder, and could not otherwise tell that some never arrived. A list that we could not read is kept in
// a folder without one, for whoever can; a restore takes it for damage.
XErrorcode BackupWriter::SaveAlbums(const layout::MediaKind& kind, CommandType itemCommand, Stage stage,
                                    const ListReply& albums)
{
    Report(stage);
    const std::size_t failures = m_results.Failures();
    for (const auto& album : AlbumsOf(albums.text)) {
        const auto folder = layout::AlbumFolder(m_folder, kind, album->ID);
        if (!folder)
            m_results.Add(XErrorcode_Failure);
        else if (const XErrorcode result = SaveAlbum(*folder, itemCommand, album->ID); result != XErrorcode_Success)
            return result;
    }
    const bool whole = albums.complete && m_results.Failures() == failures;
    if (whole || (albums.sent && !albums.complete && !Has(kind.albumList)))
        WriteFile(kind.albumList, AsLine(albums.text));
    return XErrorcode_Success;
}

XErrorcode BackupWriter::SaveAlbum(const std::string& folder, CommandType itemCommand, const std::string& albumId)
{
    if (Cancelled())
        return XErrorcode_Cancelled;
    RecordList<CommonPathParam> entries;
    const XErrorcode result =
        itemCommand == CommandType_GetMusic ? ListMusic(albumId, entries) : ListItems(itemCommand, albumId, entries);
    if (result != XErrorcode_Success)
        return result;

    MakeFolder(folder);
    AlbumPaths paths(folder);
    const auto place = [&](const std::string& name) { return paths.Claim(name); };
    LocalCopy copy(CAndroidFileSystem(&m_device), m_cancel, nullptr);
    return copy.Run(entries, place, PendingFile::Growth::Hidden, m_results) ? XErrorcode_Success : XErrorcode_Cancelled;
}

XErrorcode BackupWriter::ListItems(CommandType command, const std::string& albumId,
                                   RecordList<CommonPathParam>& entries)
{
    const ListReply items = RequestList(command, AlbumPageArgument(albumId, 0, kNoLimit));
    if (items.complete)
        entries = CopyEntries(items.text);
    return items.request;
}

XErrorcode BackupWriter::ListMusic(const std::string& albumId, RecordList<CommonPathParam>& entries)
{
    const auto argument = albumId == kRingtoneAlbumId ? RingtonePageArgument : MusicPageArgument;
    std::set<std::pair<std::string, std::string>> seen;
    for (int start = 0; !Cancelled(); start += kMusicPage) {
        const ListReply reply = RequestList(CommandType_GetMusic, argument(start, kMusicPage));
        if (!reply.complete)
            return reply.request;
        RecordList<CommonPathParam> page = CopyEntries(reply.text);
        const bool isShort = page.size() < kMusicPage;
        // A companion that ignores "Start" sends the same page for ever.
        page.remove_if([&](const auto& entry) { return seen.count({entry->Path, entry->ID}) != 0; });
        for (const auto& entry : page)
            seen.emplace(entry->Path, entry->ID);
        const bool isLast = isShort || page.empty();
        entries.splice(entries.end(), page);
        if (isLast)
            return XErrorcode_Success;
    }
    return XErrorcode_Cancelled;
}

XErrorcode BackupWriter::SavePersonalLists()
{
    for (const PersonalList& list : kPersonalLists) {
        if (Cancelled())
            return XErrorcode_Cancelled;
        SavePersonalList(list);
    }
    return XErrorcode_Success;
}

// A list is written once its content is known, so that a run that dies on the way, or gets no list, leaves the
// earlier one or none, and no empty one that would pass for a phone without such items: a restore takes a missing list
// for damage.
void BackupWriter::SavePersonalList(const PersonalList& list)
{
    const bool isFirst = !Has(list.file);
    Report(list.stage);
    ListReply reply = RequestList(list.command, list.argument);
    if (reply.complete && reply.text.empty())
        WriteFile(list.file, list.whenEmpty);
    else if (reply.complete || (isFirst && reply.sent))
        WriteFile(list.file, AsLine(std::move(reply.text)));
}

XErrorcode BackupWriter::SaveApps()
{
    const ListReply apps = RequestList(CommandType_GetApp, "");
    if (apps.request != XErrorcode_Success) {
        Log("Backup end");
        return apps.request;
    }
    MakeFolder(layout::Entry(m_folder, layout::kPackages));
    SavePackages(AppsToSave(apps.text), apps.complete);
    return XErrorcode_Success;
}

void BackupWriter::SavePackages(const RecordList<Korvex_APPInfo>& apps, bool listComplete)
{
    // "APK" is written only at the end, when its lines are known, and only from a whole list of applications: a run
    // that dies or is cancelled before, or gets no such list, leaves the packages without a list, which a restore takes
    // for damage, or an earlier list as it was.
    const bool replacesNothing = !Has(layout::kApps) || IsEmpty(layout::kApps);
    const auto count = static_cast<float>(apps.size());
    std::size_t tried = 0;
    std::size_t saved = 0;
    std::string lines;
    for (const auto& app : apps) {
        if (Cancelled())
            break;
        const float before = static_cast<float>(tried) / count;
        if (m_results.Add(SavePackage(*app, before, 1.0F / count)))
            ++saved;
        // Also when its package did not arrive, so that a restore says that it is missing.
        lines += layout::AppLine(*app);
        ++tried;
        Report({kAppStage.phase, kAppStage.percent + static_cast<float>(tried) * (100.0F - kAppStage.percent) / count});
    }
    const bool whole = listComplete && tried == apps.size();
    if (whole && (replacesNothing || saved == apps.size()))
        WriteFile(layout::kApps, lines);
}

XErrorcode BackupWriter::SavePackage(const Korvex_APPInfo& app, float before, float share)
{
    const auto destination = layout::PackageFile(m_folder, app.ID);
    if (!destination)
        return XErrorcode_Failure;
    constexpr int kLastStep = 5;
    ProgressCallbackParam whole{kLastStep, kLastStep, "$BackupApp$", m_user, before, share};
    auto job = boost::make_shared<CopyFileParam>();
    job->SrcPath = app.APPPath;
    job->DestPath = *destination;
    job->Progress = &whole;
    return CAndroidFileSystem(&m_device).CopyFileToComputer(job, app.Size, PendingFile::Growth::Hidden);
}

ListReply BackupWriter::RequestList(CommandType command, const std::string& argument)
{
    ListReply reply;
    reply.request = m_device.SendSimpleCommand(command, argument, reply.text);
    reply.complete = m_results.Add(reply.request) && m_results.Add(CheckList(reply.text));
    if (reply.request != XErrorcode_Success || RefusalIn(reply.text) != XErrorcode_Success)
        reply.text.clear();
    reply.sent = reply.complete || !reply.text.empty();
    return reply;
}

// The text is ours and may look whole when it is not, so it is the phone's two replies that count. It is made from the
// first list of the album reply alone, so a reply of several is not whole; one that ends in line feeds is one list. An
// album reply that is empty or blank lists no albums, but the ringtones are asked for all the same. The album reply is
// read element by element, but made into the text whole, which a reply that is sound but nested deep enough defeats.
// Only a whole text is worth storing.
ListReply BackupWriter::RequestMusicAlbums()
{
    ListReply reply;
    std::string albums;
    std::string ringtones;
    reply.request =
        m_device.ListMusicAlbums(reply.text, albums, ringtones, CKorvexAndroidDevice::BlankAlbums::NoAlbums);
    const bool oneList = CountLists(albums) <= 1;
    const XErrorcode made = CheckList(reply.text);
    reply.complete = m_results.Add(reply.request) && m_results.Add(CheckList(albums)) &&
                     m_results.Add(oneList ? XErrorcode_Success : XErrorcode_Failure) &&
                     m_results.Add(CheckList(ringtones)) && m_results.Add(made);
    if (made != XErrorcode_Success)
        reply.text.clear();
    reply.sent = reply.complete;
    return reply;
}

bool BackupWriter::IsEmpty(const char* name) const
{
    return ku::filesystem::file_utility::get_filesize(layout::Entry(m_folder, name).c_str()) == 0;
}

void BackupWriter::WriteFile(const char* name, const std::string& content)
{
    PendingFile file(layout::Entry(m_folder, name), PendingFile::Growth::Hidden);
    if (!file.Write(content) || !file.Commit())
        m_results.Add(XErrorcode_Failure);
}

void BackupWriter::MakeFolder(const std::string& path)
{
    if (ku::filesystem::dir_utility::make_dir_tree(path.c_str(), ACCESSPERMS) != 0)
        m_results.Add(XErrorcode_Failure);
}

} // namespace

XErrorcode CKorvexAndroidDevice::Backup(std::string& folder, ProgressSink progress, int* cancel, void* user)
{
    return Guarded([&] { return BackupWriter(*this, folder, progress, cancel, user).Run(); });
}
