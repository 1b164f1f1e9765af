// The input is a phone's replies (see MakePhone). The phone is described, backed up, and the backup restored.
//
// A backup that returns 0 has saved everything that the phone sent, and its restore hands all of it back. That is
// judged here by this file's own reading of what the phone was asked and what it answered, and never through the
// libraries' code: a fault in how they read a list would blind a check that read it in the same way.

#include "Fence.h"
#include "ScriptedPhone.h"
#include "StrictJson.h"
#include "TestSupport.h"
#include "device/KorvexAndroidDevice.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// An album that is listed n times is restored n times, which would make a large input look like a hang.
constexpr std::size_t kMostFilesToRestore = 100;

constexpr auto kEnd = std::string::npos;

// Reading what the phone sent.
//
// The phone may send a list as several JSON values, over lines or on one, with comments between them: a backup keeps
// such a reply as it came, and a restore reads every value of it. So an item sent in a list reply is each object
// element of each array among the reply's values. A reply that a backup could not keep whole is one that it must call
// a failure, so the checks below hold only for a backup that returned 0, and never ask what it made of an unreadable
// reply.
//
// The reading here has rules of its own: JSON, with comments wherever white space may stand, a `//` comment ending at
// either line end, numbers of any size, and the escape of half a surrogate pair standing for U+FFFD, the character
// that replaces what cannot be decoded. It stops at the first text that it does not take, which a backup may still
// have read, so where it stops early a check claims only what was read.

/// Deeper than the libraries read an element, so that none that they take stops the reading, yet shallow enough for
/// the stack.
constexpr std::size_t kDeepestValue = 2000;

constexpr std::string_view kLineEnds = "\r\n";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";
constexpr std::size_t kEscapedCodeLength = 4;
constexpr int kHexBase = 16;
constexpr char kFirstPrintable = ' ';

// UTF-16 and UTF-8.
constexpr unsigned kHighHalves = 0xD800;
constexpr unsigned kLowHalves = 0xDC00;
constexpr unsigned kHalvesInRange = 0x400;
constexpr unsigned kHalfBits = 10;
constexpr unsigned kFirstBeyondPairs = 0x10000;
constexpr unsigned kReplacementCharacter = 0xFFFD;
constexpr unsigned kLastOneByte = 0x7F;
constexpr unsigned kLastTwoBytes = 0x7FF;
constexpr unsigned kLastThreeBytes = 0xFFFF;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned kContinuationMark = 0x80;
constexpr unsigned kContinuationMask = 0x3F;
constexpr unsigned kTwoBytesMark = 0xC0;
constexpr unsigned kThreeBytesMark = 0xE0;
constexpr unsigned kFourBytesMark = 0xF0;

/// A JSON value as this file reads it.
struct Value {
    enum Kind {
        Null,
        Boolean,
        Number,
        Text,
        Array,
        Object,
    };
    struct Member;

    Kind kind = Null;
    std::string text; ///< A text's characters in UTF-8, or a number as it was written.
    std::vector<Value> elements;
    std::vector<Member> members; ///< In the order written, with every one of a name that comes more than once.
};

struct Value::Member {
    std::string name;
    Value value;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsHalf(unsigned code, unsigned halves)
{
    return code >= halves && code < halves + kHalvesInRange;
}

void AppendUtf8(unsigned code, std::string& text)
{
    const auto byte = [](unsigned bits) { return static_cast<char>(bits); };
    const auto continuation = [&](unsigned shift) {
        return byte(kContinuationMark | ((code >> shift) & kContinuationMask));
    };
    if (code <= kLastOneByte) {
        text += byte(code);
    } else if (code <= kLastTwoBytes) {
        text += byte(kTwoBytesMark | (code >> kContinuationBits));
        text += continuation(0);
    } else if (code <= kLastThreeBytes) {
        text += byte(kThreeBytesMark | (code >> 2 * kContinuationBits));
        text += continuation(kContinuationBits);
        text += continuation(0);
    } else {
        text += byte(kFourBytesMark | (code >> 3 * kContinuationBits));
        text += continuation(2 * kContinuationBits);
        text += continuation(kContinuationBits);
        text += continuation(0);
    }
}

/// Reads one value after another from a text. Once a read fails, where it stopped tells nothing.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    /// False if what follows is no value, or nothing does.
    bool Next(Value& value) { return ReadValue(value, 0); }

    /// Whether nothing but white space and comments follows.
    bool AtEnd() { return SkipBlanks() && m_at == m_text.size(); }

private:
    /// False inside a comment that does not end.
    bool SkipBlanks()
    {
        while (m_at < m_text.size()) {
            const std::string_view rest = m_text.substr(m_at);
            if (IsBlank(rest.front())) {
                ++m_at;
            } else if (rest.substr(0, 2) == "//") {
                m_at = std::min(m_text.find_first_of(kLineEnds, m_at), m_text.size());
            } else if (rest.substr(0, 2) == "/*") {
                const std::size_t end = m_text.find("*/", m_at + 2);
                if (end == kEnd)
                    return false;
                m_at = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    /// Takes `c` after any white space and comments.
    bool Take(char c)
    {
        if (!SkipBlanks() || m_at == m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    bool TakeWord(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    bool TakeOneOf(std::string_view characters)
    {
        if (m_at == m_text.size() || characters.find(m_text[m_at]) == kEnd)
            return false;
        ++m_at;
        return true;
    }

    /// How many digits were taken.
    std::size_t TakeDigits()
    {
        const std::size_t start = m_at;
        m_at = std::min(m_text.find_first_not_of(kDigits, m_at), m_text.size());
        return m_at - start;
    }

    bool ReadValue(Value& value, std::size_t depth)
    {
        if (depth > kDeepestValue || !SkipBlanks() || m_at == m_text.size())
            return false;
        switch (m_text[m_at]) {
        case '[':
            return ReadArray(value, depth);
        case '{':
            return ReadObject(value, depth);
        case '"':
            value.kind = Value::Text;
            return ReadText(value.text);
        case 't':
            value.kind = Value::Boolean;
            return TakeWord("true");
        case 'f':
            value.kind = Value::Boolean;
            return TakeWord("false");
        case 'n':
            return TakeWord("null");
        default:
            value.kind = Value::Number;
            return ReadNumber(value.text);
        }
    }

    bool ReadArray(Value& value, std::size_t depth)
    {
        value.kind = Value::Array;
        ++m_at;
        if (Take(']'))
            return true;
        do {
            if (!ReadValue(value.elements.emplace_back(), depth + 1))
                return false;
        } while (Take(','));
        return Take(']');
    }

    bool ReadObject(Value& value, std::size_t depth)
    {
        value.kind = Value::Object;
        ++m_at;
        if (Take('}'))
            return true;
        do {
            Value::Member& member = value.members.emplace_back();
            if (!ReadText(member.name) || !Take(':') || !ReadValue(member.value, depth + 1))
                return false;
        } while (Take(','));
        return Take('}');
    }

    bool ReadText(std::string& text)
    {
        if (!Take('"'))
            return false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < kFirstPrintable || (c == '\\' && !ReadEscape(text)))
                return false;
            if (c != '\\')
                text += c;
        }
        return false;
    }

    /// What follows a backslash.
    bool ReadEscape(std::string& text)
    {
        constexpr std::string_view kEscapes = "\"\\/bfnrt";
        constexpr std::string_view kEscaped = "\"\\/\b\f\n\r\t";
        if (m_at == m_text.size())
            return false;
        const char c = m_text[m_at++];
        if (c != 'u') {
            const std::size_t escape = kEscapes.find(c);
            if (escape == kEnd)
                return false;
            text += kEscaped[escape];
            return true;
        }
        unsigned code = 0;
        if (!ReadCode(code))
            return false;
        if (IsHalf(code, kHighHalves)) {
            const std::size_t high = m_at;
            unsigned low = 0;
            if (TakeWord("\\u") && ReadCode(low) && IsHalf(low, kLowHalves)) {
                AppendUtf8(kFirstBeyondPairs + ((code - kHighHalves) << kHalfBits) + (low - kLowHalves), text);
                return true;
            }
            m_at = high; // What follows is read on its own.
        }
        const bool half = IsHalf(code, kHighHalves) || IsHalf(code, kLowHalves);
        AppendUtf8(half ? kReplacementCharacter : code, text);
        return true;
    }

    /// The four hex digits of a `\u` escape.
    bool ReadCode(unsigned& code)
    {
        const std::string_view digits = m_text.substr(m_at, kEscapedCodeLength);
        if (digits.size() != kEscapedCodeLength || digits.find_first_not_of(kHexDigits) != kEnd)
            return false;
        std::from_chars(digits.data(), digits.data() + digits.size(), code, kHexBase);
        m_at += kEscapedCodeLength;
        return true;
    }

    bool ReadNumber(std::string& number)
    {
        const std::size_t start = m_at;
        TakeOneOf("-");
        if (!TakeOneOf("0") && TakeDigits() == 0)
            return false;
        if (TakeOneOf(".") && TakeDigits() == 0)
            return false;
        if (TakeOneOf("eE")) {
            TakeOneOf("+-");
            if (TakeDigits() == 0)
                return false;
        }
        number = m_text.substr(start, m_at - start);
        return true;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

struct Reading {
    std::vector<Value> values; ///< Up to the first text that is none.
    bool whole = false;        ///< Those are all of the text, but for white space and comments.
};

Reading Read(std::string_view text)
{
    Reader reader(text);
    Reading reading;
    while (!(reading.whole = reader.AtEnd())) {
        if (!reader.Next(reading.values.emplace_back())) {
            reading.values.pop_back();
            break;
        }
    }
    return reading;
}

struct ListItems {
    std::vector<Value> items;
    bool whole; ///< These are all that the list holds.
};

ListItems ItemsOf(const std::string& list)
{
    Reading reading = Read(list);
    ListItems items{{}, reading.whole};
    for (Value& value : reading.values) {
        for (Value& element : value.elements) {
            if (element.kind == Value::Object)
                items.items.push_back(std::move(element));
        }
    }
    return items;
}

/// None if `object` has no member of that name, or more than one, which leaves it open which one counts.
const Value* MemberOf(const Value& object, std::string_view name)
{
    const Value* found = nullptr;
    for (const Value::Member& member : object.members) {
        if (member.name != name)
            continue;
        if (found)
            return nullptr;
        found = &member.value;
    }
    return found;
}

std::optional<std::string> TextMember(const Value& object, const char* name)
{
    const Value* member = MemberOf(object, name);
    if (!member || member->kind != Value::Text)
        return std::nullopt;
    return member->text;
}

std::optional<int> IntegerMember(const Value& object, const char* name)
{
    const Value* member = MemberOf(object, name);
    if (!member || member->kind != Value::Number)
        return std::nullopt;
    const std::string& number = member->text;
    int integer = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), integer);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return integer;
}

/// A request's argument, or null.
Value ArgumentOf(const Request& request)
{
    Reading reading = Read(request.data);
    return reading.values.empty() ? Value() : std::move(reading.values.front());
}

// What a backup asks for.

/// The argument of CommandType_GetMusic that asks for ringtones instead of music.
bool AsksForRingtones(const Value& argument)
{
    return IntegerMember(argument, "iMusic") == 0;
}

bool AsksForMusic(const Value& argument)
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
        for (const Value& album : ItemsOf(answer->reply).items) {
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
            const auto forAlbum = [&](const Value& asked) { return TextMember(asked, "AlbumID") == id; };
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
    for (const Value& item : ItemsOf(list).items) {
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
        const Value asked = ArgumentOf(answer->request);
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
