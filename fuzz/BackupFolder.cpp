// The input is the lists of a backup folder, each in a section named after its file. The folder is read in every way
// and restored; sections with a number for a name are the phone's replies to that (see MakePhone).
//
// Whether the folder is damaged is judged here from the sections themselves, with the fuzzers' own reading of JSON,
// and never through the libraries' code: a reader that missed a kind of damage would also miss it in a check that asked
// the reader.

#include "Companion.h"
#include "Fence.h"
#include "JsonReading.h"
#include "ScriptedPhone.h"
#include "StrictJson.h"
#include "TestSupport.h"
#include "backup/AndroidBackupParse.h"
#include "backup/BackupLayout.h"
#include "records/JsonCovert.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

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
// that is missing is damage. Only what is sure counts: the libraries' reader takes a name given twice in an object,
// and forms beyond JSON, such as a control character unescaped in a text, so a line that the reading here refuses is
// not by that alone damaged.

constexpr auto kEnd = std::string::npos;

// As the libraries read a line, but for a repeated name, which leaves it open which member they take, and the depth:
// they count it from each element of the line's list, and so read one level deeper than this.
constexpr JsonSyntax kLineSyntax{JsonSyntax::Comments::Accepted, JsonSyntax::RepeatedNames::Refused, kLibrariesDeepest};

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

/// True if `path`, with backslashes as separators, has a step up.
bool LeadsOut(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return ('/' + path + '/').find("/../") != kEnd;
}

std::optional<std::string> ItemDamage(const JsonValue& item, const StoredList& list)
{
    if (item.kind != JsonValue::Object)
        return "an item that is no object";
    const JsonValue* path = list.pathMember ? item.MemberNamed(list.pathMember) : nullptr;
    if (path && path->kind == JsonValue::Text && LeadsOut(path->text))
        return std::string(list.pathMember) + " leads out of the folder";
    return std::nullopt;
}

std::optional<std::string> ValueDamage(const JsonValue& value, const StoredList& list)
{
    if (list.holds == LineHolds::Object)
        return ItemDamage(value, list);
    if (value.kind != JsonValue::Array)
        return "a value that is no array";
    for (const JsonValue& item : value.elements) {
        if (auto damage = ItemDamage(item, list))
            return damage;
    }
    return std::nullopt;
}

std::optional<std::string> LineDamage(const std::string& line, const StoredList& list)
{
    const JsonReading reading = ReadJsonValues(line, kLineSyntax);
    if (reading.values.empty())
        return reading.cutShort ? std::optional<std::string>("a line that ends inside its value") : std::nullopt;
    const JsonValue& first = reading.values.front();
    if (reading.whole && reading.values.size() == 1)
        return ValueDamage(first, list);

    // An array of a list is read, and anything after it on its line never is.
    if (list.holds != LineHolds::Array || first.kind != JsonValue::Array)
        return std::nullopt;
    if (auto damage = ValueDamage(first, list))
        return damage;
    return std::string("text after the list: ") + line;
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
    const auto phone = MakePhone(sections);
    const XErrorcode result = Restore(folder, phone);
    if (const auto damage = DamageIn(sections))
        Require(result != XErrorcode_Success, "restoring a damaged backup is no success", *damage);

    // Whatever the lists name, and however often. A phone that refuses a file is not sent the rest of its album, so
    // this holds where each reply to an upload is a lost connection or begins as JSON does, which no refusal can.
    const std::string uploadCommand = std::to_string(CommandType_UploadFile);
    const auto mayRefuse = [&](const Section& section) {
        const std::size_t start = section.text.find_first_not_of(" \t\r\n");
        const bool json = start != kEnd && (section.text[start] == '{' || section.text[start] == '[');
        return section.name == uploadCommand && section.text != "timeout" && !json;
    };
    if (std::any_of(sections.begin(), sections.end(), mayRefuse))
        return;
    std::multiset<std::string> sent;
    for (const Request& request : phone->requests.All()) {
        if (request.kind == Request::Upload)
            sent.insert(request.body);
    }
    for (const char* file : kFiles)
        Require(sent.count(file) == 1, "each file of the folder is restored once", file);
}
