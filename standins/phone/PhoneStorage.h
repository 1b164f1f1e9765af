#pragma once

#include "PhoneProtocol.h"

#include <json/value.h>

#include <atomic>
#include <mutex>
#include <string>

namespace phone {

/// The lists of personal data.
enum class Personal {
    Contacts,
    Groups,
    Messages,
    Calls,
    Bookmarks,
    Notes,
};

/// All that a phone holds, in a folder that stands for its "/":
///
///     data/contacts.json, …            personal data, as the phone lists it
///     data/app/PACKAGE.apk             applications; a package's first line is its entry in the list, as JSON
///     sdcard/Pictures/ALBUM/…          likewise Movies, Music and Books; an album's id is its folder's name
///     sdcard/Ringtones/…, Recordings/…
///
/// Paths are the phone's own. Safe from several threads; throws std::exception where the phone would refuse.
class Storage {
public:
    /// Keeps what `folder` already holds.
    explicit Storage(const std::string& folder);

    /// Where `path` is on this computer.
    std::string Local(const std::string& path) const;

    /// The list as JSON text.
    std::string Read(Personal list) const;
    /// Applies each item's Change. Returns the items as they were stored, a new one under a new "ID".
    Json::Value Update(Personal list, const Json::Value& items);

    Json::Value Albums(Kind kind) const;
    /// The items of one album, or with the empty text of all, in the order of their paths. `limit` -1 is none.
    Json::Value Media(Kind kind, const std::string& album = "", int start = 0, int limit = -1) const;
    Json::Value Apps() const;
    Json::Value Entry(const std::string& path) const;
    Json::Value Entries(const std::string& folder, bool deep) const;

    /// A local path at which a new file can be put together, for Adopt.
    std::string NewIncoming();
    /// Files `incoming` and returns its entry. A plain file goes to the path `name`. A media file goes into its album,
    /// under another name if its own is taken. A package is installed.
    Json::Value Adopt(const std::string& incoming, Kind kind, const std::string& album, const std::string& name);
    /// Adopts a new file with this content.
    Json::Value Add(Kind kind, const std::string& album, const std::string& name, const std::string& content);

private:
    std::string FreePath(const std::string& folder, const std::string& name);

    std::string m_root;
    mutable std::mutex m_mutex;
    std::atomic<unsigned long> m_incoming{0};
    unsigned long m_renamed = 0;
};

} // namespace phone
