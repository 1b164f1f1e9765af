// The input is the lists of a backup folder, each in a section named after its file. The folder is read in every way
// and restored; sections with a number for a name are the phone's replies to that (see MakePhone).
//
// Whether the folder is damaged is judged here from the sections themselves, with this file's own reading and jsoncpp's
// strict reader, and never through the libraries' code: a reader that missed a kind of damage would also miss it in a
// check that asked the reader.

#include "Fence.h"
#include "ScriptedPhone.h"
#include "StrictJson.h"
#include "TestSupport.h"
#include "backup/AndroidBackupParse.h"
#include "backup/BackupLayout.h"
#include "records/JsonCovert.h"

#include <json/reader.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr const char* kLists[] = {
    layout::kInfo, layout::kContacts,         layout::kMessages,         layout::kCalls,          layout::kBookmarks,
    layout::kApps, layout::kPhotos.albumList, layout::kVideos.albumList, layout::kMusic.albumList};

// What the lists may name.
constexpr const char* kFiles[] = {"photos/a/1.jpg", "videos/a/1.mp4", "musics/a/1.mp3", "musics/1000/1.ogg",
                                  "APKs/a.b.apk"};

struct Reading {
    bool (CAndroidBackupParse::*read)(const std::string&, std::string&);
    const char* entry;
};

constexpr Reading kReadings[] = {
    {&CAndroidBackupParse::LoadBackupView, ""},
    {&CAndroidBackupParse::GetContactInfo, layout::kContacts},
    {&CAndroidBackupParse::GetSMSInfo, layout::kMessages},
    {&CAndroidBackupParse::GetCallHistoryInfo, layout::kCalls},
    {&CAndroidBackupParse::GetAllBackupsFromDir, ".."},
};

void FillFolder(const std::string& folder, const std::vector<Section>& sections)
{
    for (const char* file : kFiles)
        WriteFile(folder + '/' + file, file);
    for (const Section& section : sections) {
        for (const char* list : kLists) {
            if (section.name == list)
                WriteFile(folder + '/' + list, section.text);
        }
    }
}

// Judging damage.
//
// The folder's format, as a reader of our own sees it: a list is lines, each blank or one JSON value. Every list but
// "APK" holds arrays of objects, and "APK" one object a line. A backup that returns 0 writes all of these lists, so one
// that is missing is damage. Only what is sure counts: the libraries' reader takes comments anywhere between tokens,
// reals beyond the range of a double and the escape of half a surrogate pair, none of which the strict reader does,
// so a line that it refuses is not by that alone damaged.

constexpr auto kEnd = std::string::npos;
constexpr const char* kBlanks = " \t\r\n";

enum class LineHolds {
    Array,
    Object
};

struct StoredList {
    const char* name;
    LineHolds holds;
    const char* pathMember; ///< The member of an item that names a folder or file of the backup, if any.
};

constexpr StoredList kStoredLists[] = {
    {"Contact", LineHolds::Array, nullptr},      {"Message", LineHolds::Array, nullptr},
    {"CallHistory", LineHolds::Array, nullptr},  {"BookMark", LineHolds::Array, nullptr},
    {"PhotoAlbum", LineHolds::Array, "AlbumID"}, {"VideoAlbum", LineHolds::Array, "AlbumID"},
    {"MusicAlbum", LineHolds::Array, "AlbumID"}, {"APK", LineHolds::Object, "PackageName"},
};

bool ParseStrict(const std::string& text, Json::Value& value)
{
    static const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        builder["strictRoot"] = false; // A line of "5" is one value, and no list.
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
    } catch (const Json::Exception&) {
        return false; // Nested too deep.
    }
}

/// Where the array or object that begins at `at` ends, by its brackets alone; kEnd if it does not.
std::size_t BracketsEnd(const std::string& line, std::size_t at)
{
    std::size_t depth = 0;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            for (++at; at < line.size() && line[at] != '"'; ++at)
                at += line[at] == '\\' ? 1 : 0;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return at + 1;
        }
    }
    return kEnd;
}

/// True if `path`, with backslashes as separators, has a step up.
bool LeadsOut(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return ('/' + path + '/').find("/../") != kEnd;
}

std::optional<std::string> ItemDamage(const Json::Value& item, const StoredList& list)
{
    if (!item.isObject())
        return "an item that is no object";
    const Json::Value* path =
        list.pathMember ? item.find(list.pathMember, list.pathMember + std::strlen(list.pathMember)) : nullptr;
    if (path && path->isString() && LeadsOut(path->asString()))
        return std::string(list.pathMember) + " leads out of the folder";
    return std::nullopt;
}

std::optional<std::string> ValueDamage(const Json::Value& value, const StoredList& list)
{
    if (list.holds == LineHolds::Object)
        return ItemDamage(value, list);
    if (!value.isArray())
        return "a value that is no array";
    for (const Json::Value& item : value) {
        if (auto damage = ItemDamage(item, list))
            return damage;
    }
    return std::nullopt;
}

std::optional<std::string> LineDamage(const std::string& line, const StoredList& list)
{
    const std::size_t begin = line.find_first_not_of(kBlanks);
    if (begin == kEnd)
        return std::nullopt;
    Json::Value value;
    if (ParseStrict(line, value))
        return ValueDamage(value, list);

    // An array of a list is read, and anything after it on its line never is.
    if (list.holds != LineHolds::Array || line[begin] != '[')
        return std::nullopt;
    const std::size_t end = BracketsEnd(line, begin);
    if (end == kEnd || !ParseStrict(line.substr(begin, end - begin), value))
        return std::nullopt;
    if (auto damage = ValueDamage(value, list))
        return damage;
    const std::size_t next = line.find_first_not_of(kBlanks, end);
    if (next != kEnd && line[next] != '/')
        return std::string("text after the list: ") + line.substr(next);
    return std::nullopt;
}

/// The first sure sign of damage in the folder that `sections` fill, if there is one.
std::optional<std::string> DamageIn(const std::vector<Section>& sections)
{
    std::map<std::string, std::string> files; // The last section of a name is the one written.
    for (const Section& section : sections)
        files[section.name] = section.text;

    for (const StoredList& list : kStoredLists) {
        const auto file = files.find(list.name);
        if (file == files.end())
            return std::string(list.name) + " is missing";
        std::size_t start = 0;
        for (std::size_t number = 1; start <= file->second.size(); ++number) {
            const std::size_t end = std::min(file->second.find('\n', start), file->second.size());
            if (auto damage = LineDamage(file->second.substr(start, end - start), list))
                return std::string(list.name) + ", line " + std::to_string(number) + ": " + *damage;
            start = end + 1;
        }
    }
    return std::nullopt;
}

} // namespace

void Fuzz(const std::string& input)
{
    const std::vector<Section> sections = SectionsOf(input);
    const TempDir scratch;
    const std::string folder = scratch / "backup";
    FillFolder(folder, sections);

    CAndroidBackupParse parser;
    {
        const Fence fence(scratch.Path());
        std::string text;
        for (const Reading& reading : kReadings) {
            if ((parser.*reading.read)(folder + '/' + reading.entry, text))
                RequireJsonLine(text);
        }
        Require(parser.LoadBackup(folder), "a backup loads, whatever its lists hold");
        CJsonConvert::JsonConvert(parser.m_backupInfo, text);
        RequireJsonLine(text);
    }

    const Fence fence(folder);
    const XErrorcode result = Restore(folder, MakePhone(sections));
    if (const auto damage = DamageIn(sections))
        Require(result != XErrorcode_Success, "restoring a damaged backup is no success", *damage);
}
