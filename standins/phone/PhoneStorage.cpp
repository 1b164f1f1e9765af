#include "PhoneStorage.h"

#include "PhoneFiles.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace phone {
namespace {

constexpr int kFileEntry = 1;
constexpr int kFolderEntry = 2;
constexpr char kIncomingFolder[] = "/data/incoming";

struct Shelf {
    std::string folder;
    std::string firstAlbum; ///< Exists on every phone. Empty where the kind has no albums.
};

const std::map<Kind, Shelf> kShelves = {
    {Kind::EBook, {"/sdcard/Books", "Library"}},   {Kind::Photo, {"/sdcard/Pictures", "Camera"}},
    {Kind::Video, {"/sdcard/Movies", "Camera"}},   {Kind::Music, {"/sdcard/Music", "Songs"}},
    {Kind::Ringtone, {"/sdcard/Ringtones", ""}},   {Kind::App, {"/data/app", ""}},
    {Kind::VoiceMemo, {"/sdcard/Recordings", ""}},
};

const std::map<Personal, std::string> kListFiles = {
    {Personal::Contacts, "/data/contacts.json"},   {Personal::Groups, "/data/groups.json"},
    {Personal::Messages, "/data/messages.json"},   {Personal::Calls, "/data/calls.json"},
    {Personal::Bookmarks, "/data/bookmarks.json"}, {Personal::Notes, "/data/notes.json"},
};

std::string AlbumFolder(Kind kind, const std::string& album)
{
    return kShelves.at(kind).folder + (album.empty() ? "" : "/" + album);
}

/// What `Walk` finds in `folder` and `wanted` accepts, sorted, without the `root` in front.
template <class Walk, class Filter>
std::vector<std::string> Find(const std::string& root, const std::string& folder, Filter wanted)
{
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : Walk(folder)) {
        if (wanted(entry))
            paths.push_back(entry.path().native().substr(root.size()));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> FilesBelow(const std::string& root, const std::string& folder)
{
    return Find<fs::recursive_directory_iterator>(root, folder, [](auto& entry) { return entry.is_regular_file(); });
}

std::string LastName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string TimeText(std::time_t time)
{
    std::tm parts = {};
    char text[32];
    return {text, std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", gmtime_r(&time, &parts))};
}

Json::Value Manifest(const std::string& package)
{
    std::ifstream file(package);
    std::string firstLine;
    std::getline(file, firstLine);
    Json::Value manifest = Parse(firstLine);
    if (manifest["PackageName"].asString().empty())
        throw std::runtime_error("not a package");
    return manifest;
}

/// The item as the phone lists it: without change marks, and with a contact's groups as numbers.
Json::Value AsListed(Json::Value item)
{
    for (const char* mark : {"Operator", "UpdateHead"})
        item.removeMember(mark);
    for (auto member = item.begin(); member != item.end(); ++member) {
        for (Json::Value& part : *member) {
            if (part.isObject())
                part = member.name() == "Group" ? Json::Value(std::stoi(part["ID"].asString())) : AsListed(part);
        }
    }
    return item;
}

} // namespace

Storage::Storage(const std::string& folder) : m_root(fs::absolute(folder))
{
    fs::create_directories(Local(kIncomingFolder));
    for (const auto& [kind, shelf] : kShelves)
        fs::create_directories(Local(AlbumFolder(kind, shelf.firstAlbum)));
    for (const auto& [list, file] : kListFiles) {
        if (!fs::exists(Local(file)))
            Save(Local(file), "[]");
    }
}

std::string Storage::Local(const std::string& path) const
{
    if (path.size() < 2 || path[0] != '/' || (path + "/").find("/../") != std::string::npos)
        throw std::runtime_error("not a path on the phone: " + path);
    return m_root + path;
}

std::string Storage::Read(Personal list) const
{
    const std::lock_guard lock(m_mutex);
    return Load(Local(kListFiles.at(list)));
}

Json::Value Storage::Update(Personal list, const Json::Value& items)
{
    if (!items.isArray())
        throw std::runtime_error("not a list");
    const std::string file = Local(kListFiles.at(list));
    const std::lock_guard lock(m_mutex);

    std::map<long, Json::Value> byId;
    for (Json::Value& item : Parse(Load(file)))
        byId[std::stol(item["ID"].asString())].swap(item);

    Json::Value stored(Json::arrayValue);
    long lastId = byId.empty() ? 0 : byId.rbegin()->first;
    for (const Json::Value& item : items) {
        const auto change = static_cast<Change>(item["Operator"].asInt());
        if (change == Change::Remove) {
            byId.erase(std::stol(item["ID"].asString()));
            continue;
        }
        const long id = change == Change::Replace ? std::stol(item["ID"].asString()) : ++lastId;
        Json::Value& kept = change == Change::Replace ? byId.at(id) : byId[id];
        kept = AsListed(item);
        kept["ID"] = std::to_string(id);
        stored.append(kept);
    }

    Json::Value all(Json::arrayValue);
    for (auto& [id, item] : byId)
        all.append(std::move(item));
    Save(file, Print(all));
    return stored;
}

Json::Value Storage::Albums(Kind kind) const
{
    Json::Value albums(Json::arrayValue);
    const auto isFolder = [](auto& entry) { return entry.is_directory(); };
    for (const std::string& path : Find<fs::directory_iterator>(m_root, Local(AlbumFolder(kind, "")), isFolder)) {
        Json::Value& album = albums.append(Json::objectValue);
        album["AlbumID"] = album["AlbumName"] = LastName(path);
        album["CanImport"] = 1;
        album["Count"] = static_cast<int>(FilesBelow(m_root, Local(path)).size());
    }
    return albums;
}

Json::Value Storage::Media(Kind kind, const std::string& album, int start, int limit) const
{
    const std::vector<std::string> paths = FilesBelow(m_root, Local(AlbumFolder(kind, album)));
    Json::Value items(Json::arrayValue);
    for (std::size_t i = start; i < paths.size() && static_cast<int>(items.size()) != limit; ++i)
        items.append(Entry(paths[i]));
    return items;
}

Json::Value Storage::Apps() const
{
    Json::Value apps(Json::arrayValue);
    for (const Json::Value& file : Media(Kind::App)) {
        Json::Value& app = apps.append(Manifest(Local(file["Path"].asString())));
        app["APPPath"] = file["Path"];
        app["Size"] = file["Size"];
    }
    return apps;
}

Json::Value Storage::Entry(const std::string& path) const
{
    struct stat status = {};
    if (stat(Local(path).c_str(), &status) != 0)
        throw std::runtime_error("no such file: " + path);
    const bool folder = S_ISDIR(status.st_mode);
    Json::Value entry;
    entry["ID"] = std::to_string(status.st_ino);
    entry["Path"] = path;
    entry["ShowName"] = LastName(path);
    entry["FileType"] = folder ? kFolderEntry : kFileEntry;
    entry["Size"] = folder ? 0 : Json::Int64(status.st_size);
    entry["ModifyTime"] = TimeText(status.st_mtime);
    return entry;
}

Json::Value Storage::Entries(const std::string& folder, bool deep) const
{
    const auto any = [](auto&) { return true; };
    Json::Value entries(Json::arrayValue);
    for (const std::string& path : deep ? Find<fs::recursive_directory_iterator>(m_root, Local(folder), any)
                                        : Find<fs::directory_iterator>(m_root, Local(folder), any))
        entries.append(Entry(path));
    return entries;
}

std::string Storage::NewIncoming()
{
    return Local(kIncomingFolder) + "/" + std::to_string(++m_incoming);
}

Json::Value Storage::Adopt(const std::string& incoming, Kind kind, const std::string& album, const std::string& name)
{
    const std::lock_guard lock(m_mutex);
    std::string path = name;
    if (kind == Kind::App)
        path = AlbumFolder(kind, "") + "/" + Manifest(incoming)["PackageName"].asString() + ".apk";
    else if (kind != Kind::File)
        path = FreePath(AlbumFolder(kind, album.empty() ? kShelves.at(kind).firstAlbum : album), name);

    const fs::path local = Local(path);
    fs::create_directories(local.parent_path());
    fs::rename(incoming, local);
    return Entry(path);
}

Json::Value Storage::Add(Kind kind, const std::string& album, const std::string& name, const std::string& content)
{
    const std::string incoming = NewIncoming();
    Save(incoming, content);
    return Adopt(incoming, kind, album, name);
}

std::string Storage::FreePath(const std::string& folder, const std::string& name)
{
    const std::string wanted = folder + "/" + name;
    const std::string extension = fs::path(name).extension();
    const std::string stem = wanted.substr(0, wanted.size() - extension.size());
    std::string path = wanted;
    // One count for the whole phone, so that the thousandth file of a name costs no more than the second.
    while (fs::exists(Local(path)))
        path = stem + ("~" + std::to_string(++m_renamed)).append(extension);
    return path;
}

} // namespace phone
