#pragma once

// The phone's end of the companion protocol. It is written out afresh, so that a slip on the desktop's end shows.

#include <string>

namespace phone {

enum class Command {
    Notices = 0, ///< A poll of /notify, which carries no number.
    Screenshot = 10,
    Battery = 11,
    Apps = 13,
    Music = 14,
    Videos = 15,
    EBooks = 16,
    Photos = 17,
    Contacts = 20,
    Roots = 21,
    FileList = 22,
    DeleteFile = 23,
    CreateFolder = 24,
    FileExists = 25,
    Upload = 26,
    Download = 27,
    EBookAlbums = 28,
    SetWallpaper = 30,
    SetRingtone = 31,
    UpdateContacts = 33,
    PhotoThumbnail = 35,
    UpdateNotes = 37,
    FileInfo = 38,
    Groups = 39,
    BasicInfo = 40,
    Messages = 41,
    DeleteMessages = 42,
    Pair = 44,
    UpdateMessages = 45,
    Calls = 46,
    UpdateCalls = 47,
    UpdateGroups = 52,
    Bookmarks = 54,
    DeleteCalls = 61,
    UpdateBookmarks = 62,
    DeleteNotes = 64,
    PhotoAlbums = 67,
    VideoAlbums = 68,
    MusicAlbums = 69,
    VoiceMemos = 70,
    Farewell = 100,
    AppIcon = 101,
    VideoThumbnail = 102,
    MusicCover = 103,
    Dial = 105,
    SendMessage = 106,
    StartService = 107,
    Heartbeat = 120,
    MirrorInfo = 121,
    MirrorImage = 122,
};

/// The "Type" of an upload.
enum class Kind {
    File = 1,
    EBook = 2,
    Photo = 3,
    Video = 4,
    Music = 5,
    Ringtone = 6,
    App = 7,
    VoiceMemo = 8,
};

/// An item's "Operator". An item with any other mark, or with none, is added.
enum class Change {
    Replace = 2,
    Remove = 3,
};

/// One of the two companion applications.
struct Companion {
    const char* package;
    int httpPort;
    int servicePort;
};

constexpr Companion kManager{"com.vantiqo.plintra", 22283, 22281};
constexpr Companion kTransfer{"com.vantiqo.dorvane", 22383, 22381}; ///< The desktop's mode 1.

constexpr char kDone[] = "1";
constexpr char kRefused[] = "400";
constexpr char kUnauthorized[] = "401";
constexpr char kBadRequest[] = "BAD REQUEST";

/// The "AppType" of an application that the user installed.
constexpr int kUserApp = 2;

struct Request {
    std::string path; ///< "/msg", "/file" or "/notify"; empty for a start command.
    Command command = Command::Notices;
    std::string data; ///< The JSON argument, decoded.
};

} // namespace phone
