// The input is a phone's replies (see MakePhone). The phone is described, backed up, and the backup restored.
//
// A backup that returns 0 has saved everything that the phone sent, and its restore hands all of it back. That is
// judged here by this file's own reading of what the phone was asked and what it answered, and never through the
// libraries' code: a fault in how they read a list would blind a check that read it in the same way.

#include "Fence.h"
#include "JsonReading.h"
#include "ScriptedPhone.h"
#include "StrictJson.h"
#include "TestSupport.h"
#include "device/KorvexAndroidDevice.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A restore of many files takes long enough to make a large input look like a hang.
constexpr std::size_t kMostFilesToRestore = 100;

// Reading what the phone sent.
//
// The phone may send a list as several JSON values, over lines or on one, with comments between them: a backup keeps
// such a reply as it came, and a restore reads every value of it. So an item sent in a list reply is each object
// element of each array among the reply's values. A reply that a backup could not keep whole is one that it must call
// a failure, so the checks below hold only for a backup that returned 0, and never ask what it made of an unreadable
// reply.
//
// The reading (JsonReading.h) takes comments, numbers of any size as they are written, and members of a name that
// comes more than once, of which none counts. It stops at the first text that it does not take, which a backup may
// still have read, so where it stops early a check claims only what was read.

/// Deeper than the libraries read an element, so that none that they take stops the reading, yet shallow enough for
/// the stack.
constexpr std::size_t kDeepestValue = 2 * kLibrariesDeepest;

constexpr JsonSyntax kReplies{JsonSyntax::Comments::Accepted, JsonSyntax::RepeatedNames::Kept, kDeepestValue};

JsonReading Read(std::string_view text)
{
    return ReadJsonValues(text, kReplies);
}

struct ListItems {
    std::vector<JsonValue> items;
    bool whole; ///< These are all that the list holds.
};

ListItems ItemsOf(const std::string& list)
{
    JsonReading reading = Read(list);
    ListItems items{{}, reading.whole};
    for (JsonValue& value : reading.values) {
        for (JsonValue& element : value.elements) {
            if (element.kind == JsonValue::Object)
                items.items.push_back(std::move(element));
        }
    }
    return items;
}

std::optional<std::string> TextMember(const JsonValue& object, const char* name)
{
    const JsonValue* member = object.MemberNamed(name);
    if (!member || member->kind != JsonValue::Text)
        return std::nullopt;
    return member->text;
}

std::optional<int> IntegerMember(const JsonValue& object, const char* name)
{
    const JsonValue* member = object.MemberNamed(name);
    if (!member || member->kind != JsonValue::Number)
        return std::nullopt;
    const std::string& number = member->text;
    int integer = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), integer);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return integer;
}

/// A request's argument, or null.
JsonValue ArgumentOf(const Request& request)
{
    JsonReading reading = Read(request.data);
    return reading.values.empty() ? JsonValue() : std::move(reading.values.front());
}

// What a backup asks for.

/// The argument of CommandType_GetMusic that asks for ringtones instead of music.
bool AsksForRingtones(const JsonValue& argument)
{
    return IntegerMember(argument, "iMusic") == 0;
}

bool AsksForMusic(const JsonValue& argument)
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
        for (const JsonValue& album : ItemsOf(answer->reply).items) {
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
            const auto forAlbum = [&](const JsonValue& asked) { return TextMember(asked, "AlbumID") == id; };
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
    for (const JsonValue& item : ItemsOf(list).items) {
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
        const JsonValue asked = ArgumentOf(answer->request);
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
        const ListItems sent = ItemsOf(Answers(backup, list.get).back()->reply);
        std::size_t restored = 0;
        for (const Request& request : restore) {
            if (request.type == list.update)
                restored += ItemsOf(request.data).items.size();
        }
        // Of a list that was not read to its end, more may have been sent than was read.
        Require(sent.whole ? restored == sent.items.size() : restored >= sent.items.size(),
                "every item of a personal list is restored",
                std::string(list.name) + ": " + (sent.whole ? "" : "at least ") + std::to_string(sent.items.size()) +
                    " sent, " + std::to_string(restored) + " restored");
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

/// Every file of a backup grows under a name with this prefix, and is renamed when it is complete.
constexpr std::string_view kPartialPrefix = ".korvex-partial-";

bool IsPartial(const std::string& path)
{
    const std::size_t name = path.rfind('/') + 1; // 0 for a file at the top.
    return path.compare(name, kPartialPrefix.size(), kPartialPrefix) == 0;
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
    Require(std::none_of(files.begin(), files.end(), IsPartial), "no partial file is left");
    if (result == XErrorcode_Success && files.size() <= kMostFilesToRestore)
        RequireNothingLost(exchanges->All(), folder);
}
