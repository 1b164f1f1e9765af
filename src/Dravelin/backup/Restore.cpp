// Putting a backup onto a phone.

#include "HostCalls.h"
#include "backup/AndroidBackupParse.h"
#include "backup/BackupLayout.h"
#include "device/KorvexAndroidDevice.h"
#include "device/MediaRequests.h"
#include "files/PendingFile.h"
#include "files/StepResults.h"
#include "files/Upload.h"
#include "filesystem/XFileSystem.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int kPhases = 5;

/// A progress report, and the name that the log has for what follows it.
struct Stage {
    const char* name;
    int phase;
    float percent;
};

constexpr Stage kContactStage{"MUL_Restore_Contact", 1, 10.0F};
constexpr Stage kMediaStage{"MUL_Restore_photo", 2, 20.0F};
constexpr Stage kPhotoStage{"photo restore", 2, 30.0F};
constexpr Stage kVideoStage{"video restore", 2, 40.0F};
constexpr Stage kMusicStage{"music restore", 2, 50.0F};
constexpr Stage kMessageStage{"MUL_Restore_SMS", 2, 60.0F};
constexpr Stage kCallStage{"MUL_Restore_Callhistroy", 3, 70.0F};
constexpr Stage kBookmarkStage{"MUL_Restore_Bookmark", 4, 75.0F};
constexpr Stage kAppStage{"MUL_Restore_APP", 5, 80.0F};
constexpr Stage kEndStage{"restore end", 5, 100.0F};

struct MediaPass {
    layout::MediaKind kind;
    MediaFileType type;
    CommandType albumCommand;
    Stage stage;
};

constexpr MediaPass kMediaPasses[] = {
    {layout::kPhotos, MediaFileType_Photo, CommandType_GetPhotoAlbum, kPhotoStage},
    {layout::kVideos, MediaFileType_Video, CommandType_GetVideoAlbum, kVideoStage},
    {layout::kMusic, MediaFileType_Music, CommandType_GetMusicAlbum, kMusicStage},
};

using Update = XErrorcode (IKorvexDevice::*)(std::string&, IKorvexDevice::ProgressSink, std::string&, std::string&);

using Identity = std::pair<dev_t, ino_t>;

/// What is at `path`, whatever path leads to it. Nothing if there is nothing.
std::optional<Identity> IdentityOf(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

bool IsSameFolder(const std::string& one, const std::string& other)
{
    const auto identity = IdentityOf(one);
    return identity && identity == IdentityOf(other);
}

/// The album folders already sent, by what they are rather than by the path that led there, so that no album is sent
/// twice.
class Sent {
public:
    /// False if `folder` was sent already. What does not exist counts as never sent.
    bool Add(const std::string& folder)
    {
        const auto identity = IdentityOf(folder);
        return !identity || m_sent.insert(*identity).second;
    }

private:
    std::set<Identity> m_sent;
};

template <class Parts>
void MarkForRestore(const Parts& parts)
{
    for (const auto& part : parts)
        part->Operator = OperationType_Restore;
}

std::string ContactsText(RecordList<Korvex_ContactInfo>& contacts)
{
    for (const auto& contact : contacts) {
        MarkForRestore(contact->Phone);
        MarkForRestore(contact->Email);
        MarkForRestore(contact->Group);
        MarkForRestore(contact->IM);
        MarkForRestore(contact->Address);
        if (contact->Photo.get<1>() > 0)
            contact->Photo.get<2>() = OperationType_Restore;
    }
    std::string text;
    CJsonConvert::JsonConvert_Contact(DevicePlatform_Android, contacts, text, false);
    return text;
}

template <class Record>
std::string ListText(const RecordList<Record>& list)
{
    std::string text;
    CJsonConvert::JsonConvert(list, text);
    return text;
}

/// One run. No failure ends it.
class Restorer {
public:
    Restorer(CKorvexAndroidDevice& device, std::string folder, IKorvexDevice::ProgressSink progress, void* user)
        : m_device(device), m_folder(std::move(folder)), m_progress(std::move(progress)),
          m_user(static_cast<const char*>(user))
    {}

    XErrorcode Run();

private:
    void SendList(const Stage& stage, Update update, std::string items);
    void SendMedia(const Korvex_BackupInfo& backup);
    void AskTargetAlbum(CommandType albumCommand);
    void SendUnlistedAlbums(const MediaPass& pass, Sent& sent);
    void SendAlbum(const MediaPass& pass, const std::string& albumId, const std::string& folder);
    RecordList<CommonPathParam> FilesOf(const std::string& albumFolder);
    RecordList<CommonPathParam> UnlistedPackages(const std::set<std::string>& listed);
    void SendApps(const RecordList<Korvex_APPInfo>& apps);

    void Begin(const Stage& stage) const;
    void End(const Stage& stage, XErrorcode result);
    void Report(const Stage& stage) const
    {
        ReportProgress(m_progress, kPhases, stage.phase, m_user, 100.0F, stage.percent);
    }

    CKorvexAndroidDevice& m_device;
    const std::string m_folder;
    const IKorvexDevice::ProgressSink m_progress;
    const char* const m_user;
    std::string m_targetAlbum; ///< The phone's first album, which receives the photos or videos of every album.
    StepResults m_results;
};

XErrorcode Restorer::Run()
{
    Log("restore begin");
    CAndroidBackupParse parser;
    if (!parser.LoadBackup(m_folder))
        return XErrorcode_BackupNotLoaded;
    if (parser.FoundDamage())
        m_results.Add(XErrorcode_Failure);

    Korvex_BackupInfo& backup = *parser.m_backupInfo;
    SendList(kContactStage, &IKorvexDevice::UpdateContact, ContactsText(backup.Contacts));
    SendMedia(backup);
    SendList(kMessageStage, &IKorvexDevice::UpdateSMS, ListText(backup.Messages));
    SendList(kCallStage, &IKorvexDevice::UpdateCallhistroy, ListText(backup.CallHistory));
    SendList(kBookmarkStage, &IKorvexDevice::UpdateBookmark, ListText(backup.BookMarks));
    SendApps(backup.Apps);

    Report(kEndStage);
    Log(kEndStage.name);
    return m_results.LastOrFirstFailure();
}

void Restorer::SendList(const Stage& stage, Update update, std::string items)
{
    Begin(stage);
    std::string userText;
    std::string reply;
    const XErrorcode result = (m_device.*update)(items, nullptr, userText, reply);
    End(stage, result != XErrorcode_Success ? result : RefusalIn(reply));
}

void Restorer::SendMedia(const Korvex_BackupInfo& backup)
{
    Report(kMediaStage);
    for (const MediaPass& pass : kMediaPasses) {
        Report(pass.stage);
        Log(pass.stage.name);
        AskTargetAlbum(pass.albumCommand);
        Sent sent;
        for (const auto& album : backup.*pass.kind.albums) {
            const auto folder = layout::AlbumFolder(m_folder, pass.kind, album->ID);
            if (!folder)
                m_results.Add(XErrorcode_Failure);
            else if (sent.Add(*folder))
                SendAlbum(pass, album->ID, *folder);
        }
        SendUnlistedAlbums(pass, sent);
    }
    End(kMediaStage, m_results.FirstFailure());
}

// The files arrive without an answer to this, if in another album. Only a phone that turns us away is a failure.
void Restorer::AskTargetAlbum(CommandType albumCommand)
{
    std::string reply;
    m_device.SendSimpleCommand(albumCommand, "", reply);
    if (StatusWordIn(reply) == StatusWord::Unauthorized)
        m_results.Add(XErrorcode_Unauthorized);
    Json::Value albums;
    if (json::parse(reply, albums))
        m_targetAlbum = json::asString(json::member(json::element(albums, 0), "AlbumID"));
}

// A backup that failed on the way leaves albums that no list names, or no list at all. An album's folder is named after
// its id, and the photos and videos of every album go into the same one on the phone, so these are sent all the same,
// each as the album of its path below the kind's folder.
void Restorer::SendUnlistedAlbums(const MediaPass& pass, Sent& sent)
{
    const std::string root = layout::Entry(m_folder, pass.kind.folder);
    std::vector<std::string> folders;
    if (!layout::AlbumFoldersBelow(root, folders))
        m_results.Add(XErrorcode_Failure);
    for (const std::string& folder : folders) {
        if (sent.Add(folder))
            SendAlbum(pass, layout::WithSlashes(folder.substr(std::min(root.size() + 1, folder.size()))), folder);
    }
}

void Restorer::SendAlbum(const MediaPass& pass, const std::string& albumId, const std::string& folder)
{
    // What the host's import operations do, less their JSON in and out, which is a third of our cost for a photo.
    int cancel = 0;
    CopyFileParam model;
    model.Cancel = &cancel;
    model.MediaFileType = pass.type;
    if (pass.type != MediaFileType_Music)
        model.AlbumID = m_targetAlbum;
    else if (!IsSameFolder(folder, *layout::AlbumFolder(m_folder, layout::kMusic, std::string(kRingtoneAlbumId))))
        model.AlbumID = albumId;
    else
        model.MediaFileType = MediaFileType_Ringtone;

    if (const RecordList<CommonPathParam> entries = FilesOf(folder); !entries.empty())
        m_results.Add(UploadAll(CAndroidFileSystem(&m_device), model, entries, nullptr));
}

RecordList<CommonPathParam> Restorer::FilesOf(const std::string& albumFolder)
{
    FileEnumList files;
    if (EntryExists(albumFolder) &&
        !CXFileSystem::RecurseEnumFilePathEx(EnumType_File, albumFolder, 1, 1, files, nullptr))
        m_results.Add(XErrorcode_Failure);

    RecordList<CommonPathParam> entries;
    for (const auto& file : files) {
        if (layout::IsLeftover(file->path))
            continue;
        // The local path keeps its backslashes: as slashes they could lead to any file of the desktop.
        const auto name = layout::SentName(file->path);
        if (!name) {
            m_results.Add(XErrorcode_Failure);
            continue;
        }
        const auto& entry = entries.emplace_back(boost::make_shared<CommonPathParam>());
        entry->Path = file->path;
        entry->ID = *name;
    }
    return entries;
}

void Restorer::SendApps(const RecordList<Korvex_APPInfo>& apps)
{
    Begin(kAppStage);
    RecordList<CommonPathParam> packages;
    std::set<std::string> listed;
    for (const auto& app : apps) {
        const auto path = layout::PackageFile(m_folder, app->ID);
        if (!path) {
            m_results.Add(XErrorcode_Failure);
            continue;
        }
        // Each once, also one that is missing, so that the install says so.
        if (listed.insert(*path).second)
            packages.emplace_back(boost::make_shared<CommonPathParam>())->Path = *path;
    }
    packages.splice(packages.end(), UnlistedPackages(listed));
    for (const auto& package : packages)
        package->Param = m_user;
    std::string files = ListText(packages);
    std::string installed;
    End(kAppStage, m_device.InstallApp(files, nullptr, installed));
}

// A backup that failed among the packages leaves some that no "APK" names.
RecordList<CommonPathParam> Restorer::UnlistedPackages(const std::set<std::string>& listed)
{
    const std::string folder = layout::Entry(m_folder, layout::kPackages);
    FileEnumList files;
    if (EntryExists(folder) && !CXFileSystem::RecurseEnumFilePathEx(EnumType_File, folder, 1, 1, files, nullptr))
        m_results.Add(XErrorcode_Failure);
    files.sort([](const auto& one, const auto& other) { return one->path < other->path; });

    RecordList<CommonPathParam> packages;
    for (const auto& file : files) {
        if (!layout::IsLeftover(file->path) && listed.count(file->path) == 0)
            packages.emplace_back(boost::make_shared<CommonPathParam>())->Path = file->path;
    }
    return packages;
}

void Restorer::Begin(const Stage& stage) const
{
    if (m_progress)
        Log(stage.name);
    Report(stage);
}

void Restorer::End(const Stage& stage, XErrorcode result)
{
    if (!m_results.Add(result))
        Log(std::string(stage.name) + " Fail");
}

} // namespace

XErrorcode CKorvexAndroidDevice::Restore(std::string& folder, std::string&, ProgressSink progress, void* user)
{
    return Guarded([&] { return Restorer(*this, folder, progress, user).Run(); });
}
