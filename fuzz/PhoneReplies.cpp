// The input is a phone's replies (see MakePhone). The phone is described, backed up, and the backup restored.
//
// A backup that returns 0 has saved everything that the phone sent, and its restore hands all of it back. That is
// judged here by this file's own reading of what the phone was asked and what it answered, with jsoncpp, and never
// through the libraries' code: a fault in how they read a list would blind a check that read it in the same way.

#include "Fence.h"
#include "ScriptedPhone.h"
#include "StrictJson.h"
#include "TestSupport.h"
#include "backup/BackupLayout.h"
#include "device/KorvexAndroidDevice.h"

#include <json/reader.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace {

// An album that is listed n times is restored n times, which would make a large input look like a hang.
constexpr std::size_t kMostFilesToRestore = 100;

constexpr auto kEnd = std::string::npos;

// Reading what the phone sent.
//
// The phone may send a list as several JSON values, over lines or on one, with comments between them: a backup keeps
// such a reply as it came, and a restore reads every value of it. So an item sent in a list reply is each object
// element of each array among the reply's values; reading stops at the first text that is no value. A reply that a
// backup could not keep whole is one that it must call a failure, so the checks below hold only for a backup that
// returned 0, and never ask what it made of an unreadable reply.

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsComment(const std::string& text, std::size_t at)
{
    return text.compare(at, 2, "//") == 0 || text.compare(at, 2, "/*") == 0;
}

/// `at` moved past white space and comments; kEnd inside a comment that does not end.
std::size_t SkipBlanks(const std::string& text, std::size_t at)
{
    while (at < text.size()) {
        if (IsBlank(text[at])) {
            ++at;
        } else if (text.compare(at, 2, "//") == 0) {
            at = std::min(text.find('\n', at), text.size());
        } else if (text.compare(at, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", at + 2);
            if (end == kEnd)
                return kEnd;
            at = end + 2;
        } else {
            break;
        }
    }
    return at;
}

/// Where the value that begins at `at` ends, going by quotes and brackets alone; kEnd if it does not.
std::size_t ValueEnd(const std::string& text, std::size_t at)
{
    if (text[at] != '[' && text[at] != '{' && text[at] != '"') {
        const std::size_t end = std::min(text.find_first_of(" \t\r\n,:[]{}\"/", at), text.size());
        return end == at ? kEnd : end;
    }
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                i += text[i] == '\\' ? 1 : 0;
            if (i >= text.size())
                return kEnd;
        } else if (IsComment(text, i)) {
            i = SkipBlanks(text, i);
            if (i >= text.size())
                return kEnd;
            --i; // The loop moves on to what follows the comment.
            continue;
        } else if (text[i] == '[' || text[i] == '{') {
            ++depth;
        } else if (text[i] == ']' || text[i] == '}') {
            --depth;
        }
        if (depth == 0)
            return i + 1;
    }
    return kEnd;
}

bool ParseValue(const char* begin, const char* end, Json::Value& value)
{
    static const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["failIfExtra"] = true;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    try {
        return reader->parse(begin, end, &value, nullptr);
    } catch (const Json::Exception&) {
        return false; // Nested too deep.
    }
}

std::vector<Json::Value> ValuesOf(const std::string& text)
{
    std::vector<Json::Value> values;
    for (std::size_t at = SkipBlanks(text, 0); at < text.size(); at = SkipBlanks(text, at)) {
        const std::size_t end = ValueEnd(text, at);
        Json::Value value;
        if (end == kEnd || !ParseValue(text.data() + at, text.data() + end, value))
            break;
        values.push_back(std::move(value));
        at = end;
    }
    return values;
}

std::vector<Json::Value> ItemsOf(const std::string& list)
{
    std::vector<Json::Value> items;
    for (const Json::Value& value : ValuesOf(list)) {
        if (!value.isArray())
            continue;
        for (const Json::Value& element : value) {
            if (element.isObject())
                items.push_back(element);
        }
    }
    return items;
}

std::optional<std::string> TextMember(const Json::Value& object, const char* name)
{
    const Json::Value* member = object.isObject() ? object.find(name, name + std::strlen(name)) : nullptr;
    if (!member || !member->isString())
        return std::nullopt;
    return member->asString();
}

std::optional<int> IntegerMember(const Json::Value& object, const char* name)
{
    const Json::Value* member = object.isObject() ? object.find(name, name + std::strlen(name)) : nullptr;
    if (!member || !member->isInt())
        return std::nullopt;
    return member->asInt();
}

/// A request's argument, or null.
Json::Value ArgumentOf(const Request& request)
{
    Json::Value argument;
    ParseValue(request.data.data(), request.data.data() + request.data.size(), argument);
    return argument;
}

// What a backup asks for.

/// The argument of CommandType_GetMusic that asks for ringtones instead of music.
bool AsksForRingtones(const Json::Value& argument)
{
    return IntegerMember(argument, "iMusic") == 0;
}

bool AsksForMusic(const Json::Value& argument)
{
    return !AsksForRingtones(argument);
}

struct AlbumKind {
    const char* name;
    CommandType albums;
    CommandType items;
    MediaFileType type;
};

constexpr AlbumKind kPhotos{"photo", CommandType_GetPhotoAlbum, CommandType_GetPhoto, MediaFileType_Photo};
constexpr AlbumKind kVideos{"video", CommandType_GetVideoAlbum, CommandType_GetVideo, MediaFileType_Video};

/// The album that the ringtones are listed as, among the music albums.
constexpr const char* kRingtoneAlbum = "1000";

struct PersonalList {
    const char* name;
    CommandType get;
    CommandType update;
};

constexpr PersonalList kPersonalLists[] = {
    {"contacts", CommandType_GetContact, CommandType_UpdateContact},
    {"messages", CommandType_GetSMS, CommandType_UpdateSMS},
    {"calls", CommandType_GetCallhistroy, CommandType_UpdateCallhistroy},
    {"bookmarks", CommandType_GetBookmark, CommandType_UpdateBookmark},
};

/// The replies that the phone gave to `command`, in order.
std::vector<const Exchange*> Answers(const std::vector<Exchange>& exchanges, CommandType command)
{
    std::vector<const Exchange*> answers;
    for (const Exchange& exchange : exchanges) {
        if (exchange.request.type == command && !exchange.failed)
            answers.push_back(&exchange);
    }
    return answers;
}

/// The text ids of the albums that the phone listed in its replies to `command`.
std::set<std::string> AlbumIds(const std::vector<Exchange>& backup, CommandType command)
{
    std::set<std::string> ids;
    for (const Exchange* answer : Answers(backup, command)) {
        for (const Json::Value& album : ItemsOf(answer->reply)) {
            if (const auto id = TextMember(album, "AlbumID"))
                ids.insert(*id);
        }
    }
    return ids;
}

template <class Wanted>
bool Asked(const std::vector<Exchange>& backup, CommandType command, Wanted wanted)
{
    const auto answers = Answers(backup, command);
    return std::any_of(answers.begin(), answers.end(),
                       [&](const Exchange* answer) { return wanted(ArgumentOf(answer->request)); });
}

/// Every list of the phone is one that a backup must take, and asking for it is the only way to learn what it holds:
/// the items of each album listed, the music when there is an album of it, the ringtones always, and each personal
/// list.
void RequireEverythingAskedFor(const std::vector<Exchange>& backup)
{
    for (const AlbumKind& kind : {kPhotos, kVideos}) {
        for (const std::string& id : AlbumIds(backup, kind.albums)) {
            const auto forAlbum = [&](const Json::Value& asked) { return TextMember(asked, "AlbumID") == id; };
            Require(Asked(backup, kind.items, forAlbum),
                    "a backup that returns 0 has received the items of every album that the phone listed",
                    std::string(kind.name) + " album " + id);
        }
    }
    const std::set<std::string> music = AlbumIds(backup, CommandType_GetMusicAlbum);
    if (std::any_of(music.begin(), music.end(), [](const std::string& id) { return id != kRingtoneAlbum; }))
        Require(Asked(backup, CommandType_GetMusic, AsksForMusic), "a backup that returns 0 has received the music");
    Require(Asked(backup, CommandType_GetMusic, AsksForRingtones),
            "a backup that returns 0 has received the ringtones");
    for (const PersonalList& list : kPersonalLists) {
        Require(!Answers(backup, list.get).empty(), "a backup that returns 0 has received every personal list",
                list.name);
    }
}

struct MediaItem {
    MediaFileType type;
    std::string path;
};

void AddItems(const std::string& list, MediaFileType type, std::vector<MediaItem>& items)
{
    for (const Json::Value& item : ItemsOf(list)) {
        // An item without a text path names no file that a backup could ask for.
        if (const auto path = TextMember(item, "Path"))
            items.push_back({type, *path});
    }
}

/// The media that the phone listed to a backup. The phone lists its ringtones once to count them and again to have
/// them saved, so those of the last listing count: a listing is a request from the start and the pages that follow.
std::vector<MediaItem> ListedMedia(const std::vector<Exchange>& backup)
{
    std::vector<MediaItem> items;
    for (const AlbumKind& kind : {kPhotos, kVideos}) {
        for (const Exchange* answer : Answers(backup, kind.items))
            AddItems(answer->reply, kind.type, items);
    }
    std::vector<MediaItem> ringtones;
    for (const Exchange* answer : Answers(backup, CommandType_GetMusic)) {
        const Json::Value asked = ArgumentOf(answer->request);
        if (!AsksForRingtones(asked)) {
            AddItems(answer->reply, MediaFileType_Music, items);
            continue;
        }
        if (IntegerMember(asked, "Start").value_or(0) <= 0)
            ringtones.clear();
        AddItems(answer->reply, MediaFileType_Ringtone, ringtones);
    }
    items.insert(items.end(), ringtones.begin(), ringtones.end());
    return items;
}

void RequireMediaRestored(const std::vector<Exchange>& backup, const std::vector<Request>& restore)
{
    std::map<std::string, std::vector<std::string>> downloads; // The bodies that the phone gave for each path.
    for (const Exchange* download : Answers(backup, CommandType_DownloadFile)) {
        if (const auto path = TextMember(ArgumentOf(download->request), "Path"))
            downloads[*path].push_back(download->reply);
    }
    std::set<std::pair<int, std::string>> uploaded; // The kind of each file that the restore sent, and its bytes.
    for (const Request& request : restore) {
        if (request.kind == Request::Upload)
            uploaded.emplace(IntegerMember(ArgumentOf(request), "Type").value_or(0), request.body);
    }

    for (const MediaItem& item : ListedMedia(backup)) {
        const std::string detail = "type " + std::to_string(item.type) + ", " + item.path;
        const auto bodies = downloads.find(item.path);
        Require(bodies != downloads.end(), "every photo, video, track and ringtone that the phone listed is downloaded",
                detail);
        Require(std::any_of(bodies->second.begin(), bodies->second.end(),
                            [&](const std::string& body) {
                                return uploaded.count({item.type, body}) != 0;
                            }),
                "every photo, video, track and ringtone that was downloaded is restored as what it was", detail);
    }
}

void RequirePersonalListsRestored(const std::vector<Exchange>& backup, const std::vector<Request>& restore)
{
    for (const PersonalList& list : kPersonalLists) {
        // A backup keeps the list that the phone sent last.
        const std::size_t sent = ItemsOf(Answers(backup, list.get).back()->reply).size();
        std::size_t restored = 0;
        for (const Request& request : restore) {
            if (request.type == list.update)
                restored += ItemsOf(request.data).size();
        }
        Require(restored == sent, "every item of a personal list is restored",
                std::string(list.name) + ": " + std::to_string(sent) + " sent, " + std::to_string(restored) +
                    " restored");
    }
}

void RequireNothingLost(const std::vector<Exchange>& backup, const std::string& folder)
{
    RequireEverythingAskedFor(backup);
    const auto newPhone = MakePhone({});
    Require(Restore(folder, newPhone) == XErrorcode_Success, "a backup that succeeded can be restored");
    const std::vector<Request> restore = newPhone->requests.All();
    RequireMediaRestored(backup, restore);
    RequirePersonalListsRestored(backup, restore);
}

std::string FirstReply(const std::vector<Section>& replies, CommandType command)
{
    for (const Section& reply : replies) {
        if (reply.name == std::to_string(command))
            return reply.text;
    }
    return "";
}

/// These hand the host a text of their own making, or else the reply as it came.
void AskAboutPhone(const std::vector<Section>& replies)
{
    const auto device = MakeDevice(MakePhone(replies), "127.0.0.1");
    std::string text;
    if (device->GetDeviceInfo(1, text) == XErrorcode_Success)
        RequireJsonLine(text);
    if (device->GetBatteryState(text) == XErrorcode_Success && text != FirstReply(replies, CommandType_GetBatteryState))
        RequireJsonLine(text);
    if (device->GetContactGroup(text) == XErrorcode_Success && text != FirstReply(replies, CommandType_GetContactGroup))
        RequireJsonLine(text);
}

} // namespace

void Fuzz(const std::string& input)
{
    const std::vector<Section> replies = SectionsOf(input);
    const TempDir scratch;
    std::string folder = scratch / "backup";
    const Fence fence(folder);
    AskAboutPhone(replies);

    const auto exchanges = std::make_shared<Recorded<Exchange>>();
    const XErrorcode result =
        MakeDevice(MakePhone(replies, exchanges), "127.0.0.1")->Backup(folder, nullptr, nullptr, nullptr);
    const std::vector<std::string> files = ListFiles(folder);
    Require(std::none_of(files.begin(), files.end(), layout::IsLeftover), "no partial file is left");
    if (result == XErrorcode_Success && files.size() <= kMostFilesToRestore)
        RequireNothingLost(exchanges->All(), folder);
}
