#pragma once

#include "records/DeviceRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// What lies where in a backup folder. Stored backups rely on all of it.
///
///     Info                                     one JSON object, without a line feed
///     PhotoAlbum, VideoAlbum, MusicAlbum       the phone's album lists, each on one line unless it held more than
///                                              one JSON value
///     photos/, videos/, musics/                a folder of files for each album, named after its id
///     Contact, Message, CallHistory, BookMark  the phone's lists as it sent them, each on one line unless it held
///                                              more than one JSON value
///     APK                                      one JSON object a line, for each package in APKs/
///     APKs/                                    the applications' package files
namespace layout {

constexpr const char* kInfo = "Info";
constexpr const char* kContacts = "Contact";
constexpr const char* kMessages = "Message";
constexpr const char* kCalls = "CallHistory";
constexpr const char* kBookmarks = "BookMark";
constexpr const char* kApps = "APK";
constexpr const char* kPackages = "APKs";

struct MediaKind {
    const char* albumList;
    const char* folder;
    RecordList<Korvex_PhotoAlbum> Korvex_BackupInfo::*albums;
};

constexpr MediaKind kPhotos{"PhotoAlbum", "photos", &Korvex_BackupInfo::PhotoAlbums};
constexpr MediaKind kVideos{"VideoAlbum", "videos", &Korvex_BackupInfo::VideoAlbums};
constexpr MediaKind kMusic{"MusicAlbum", "musics", &Korvex_BackupInfo::MusicAlbums};
constexpr MediaKind kMediaKinds[] = {kPhotos, kVideos, kMusic};

/// The members of "Info", all texts.
constexpr std::pair<const char*, std::string Korvex_BackupInfo::*> kInfoMembers[] = {
    {"BackupDate", &Korvex_BackupInfo::BackupDate}, {"DeviceName", &Korvex_BackupInfo::DeviceName},
    {"DeviceType", &Korvex_BackupInfo::DeviceType}, {"OSVer", &Korvex_BackupInfo::OSVer},
    {"SerialNum", &Korvex_BackupInfo::SerialNum},
};

/// The folder levels that a walk of a backup enters.
constexpr int kMaxDepth = 128;

std::string InfoText(const Korvex_BackupInfo& info);

/// An application's line of "APK", with its line feed.
std::string AppLine(const Korvex_APPInfo& app);

/// The path of one of the entries above in the folder `backup`.
std::string Entry(const std::string& backup, const char* name);

// Album ids and package names come from the phone or from a stored list. One that could lead out of the backup has no
// path.

std::optional<std::string> AlbumFolder(const std::string& backup, const MediaKind& kind, const std::string& albumId);
std::optional<std::string> PackageFile(const std::string& backup, const std::string& package);

std::string PackageFileName(const std::string& package);

/// The folders that a restore sends as albums of one kind, whose folder is `root`: `root` itself, if it is a folder,
/// then each folder below it down to the level where a walk of the backup ends, depth first and by name. Links are
/// followed, but no folder is given twice, under another path. False if one could not be read; the rest is there.
bool AlbumFoldersBelow(const std::string& root, std::vector<std::string>& folders);

/// True if `name` can only mean a file directly inside a folder.
bool IsPlainFileName(std::string_view name);

/// The name under which a restore sends the media file at `path` to the phone: its last step, backslashes taken for
/// separators. Nothing if what is left could mean more than a file.
std::optional<std::string> SentName(const std::string& path);

/// True for what a crash left of a download. It is no part of the backup.
bool IsLeftover(const std::string& path);

/// Backslashes in album ids and paths count as separators.
std::string WithSlashes(std::string path);

} // namespace layout
