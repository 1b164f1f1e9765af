#include "PhoneAnswers.h"

#include "PhoneFiles.h"

#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

namespace phone {
namespace {

constexpr char kBattery[] = R"({"left-capacity":3280,"level":82,"scale":100,"status":2,"temperature":294,)"
                            R"("total-capacity":4000,"voltage":4120})";
constexpr char kRoots[] = R"([{"RootDir":"/sdcard","RootDirectoryType":"USER","ShowName":"Internal storage"}])";

std::string BasicInfo(const Identity& identity)
{
    Json::Value info = Parse(R"({"AppChannelName":"standin","AppVersionCode":120,"Brand":"Oskrel","Model":"K7",
        "MemoryAvaSize":41000000000,"MemorySize":64000000000,"PhoneNumber":["+44 7700 900100"],"Power":82,
        "Resolution":"1080x2400","SDKVersionID":33,"SDKVersionName":"13"})");
    info["DeviceName"] = identity.name;
    info["SerialNum"] = identity.serial;
    return Print(info);
}

std::string Page(const Storage& storage, Kind kind, const Json::Value& argument)
{
    return Print(storage.Media(kind, argument["AlbumID"].asString(), argument["Start"].asInt(),
                               argument.get("Limit", -1).asInt()));
}

Kind MusicKind(const Json::Value& argument)
{
    return argument["iMusic"].asBool() ? Kind::Music : Kind::Ringtone;
}

std::string Delete(Storage& storage, Personal list, const Json::Value& ids)
{
    Json::Value items(Json::arrayValue);
    for (const Json::Value& id : ids) {
        Json::Value& item = items.append(Json::objectValue);
        item["ID"] = id;
        item["Operator"] = static_cast<int>(Change::Remove);
    }
    storage.Update(list, items);
    return kDone;
}

std::string Answer(Storage& storage, const Identity& identity, Command command, const Json::Value& argument)
{
    const auto path = [&] { return argument["Path"].asString(); };

    // clang-format off
    switch (command) {
    case Command::BasicInfo:       return BasicInfo(identity);
    case Command::Battery:         return kBattery;

    case Command::Contacts:        return storage.Read(Personal::Contacts);
    case Command::Groups:          return storage.Read(Personal::Groups);
    case Command::Messages:        return storage.Read(Personal::Messages);
    case Command::Calls:           return storage.Read(Personal::Calls);
    case Command::Bookmarks:       return storage.Read(Personal::Bookmarks);
    case Command::UpdateContacts:  return Print(storage.Update(Personal::Contacts, argument));
    case Command::UpdateGroups:    return Print(storage.Update(Personal::Groups, argument));
    case Command::UpdateMessages:  return Print(storage.Update(Personal::Messages, argument));
    case Command::UpdateCalls:     return Print(storage.Update(Personal::Calls, argument));
    case Command::UpdateBookmarks: return Print(storage.Update(Personal::Bookmarks, argument));
    case Command::UpdateNotes:     return Print(storage.Update(Personal::Notes, argument));
    case Command::DeleteMessages:  return Delete(storage, Personal::Messages, argument);
    case Command::DeleteCalls:     return Delete(storage, Personal::Calls, argument);
    case Command::DeleteNotes:     return Delete(storage, Personal::Notes, argument);

    case Command::PhotoAlbums:     return Print(storage.Albums(Kind::Photo));
    case Command::VideoAlbums:     return Print(storage.Albums(Kind::Video));
    case Command::MusicAlbums:     return Print(storage.Albums(Kind::Music));
    case Command::EBookAlbums:     return Print(storage.Albums(Kind::EBook));
    case Command::Photos:          return Page(storage, Kind::Photo, argument);
    case Command::Videos:          return Page(storage, Kind::Video, argument);
    case Command::Music:           return Page(storage, MusicKind(argument), argument);
    case Command::EBooks:          return Page(storage, Kind::EBook, argument);
    case Command::VoiceMemos:      return Page(storage, Kind::VoiceMemo, argument);
    case Command::Apps:            return Print(storage.Apps());

    case Command::Roots:           return kRoots;
    case Command::FileList:        return Print(storage.Entries(path(), argument["Deep"].asBool()));
    case Command::FileInfo:        return Print(storage.Entry(path()));
    case Command::FileExists:      return fs::exists(storage.Local(path())) ? kDone : kRefused;
    case Command::CreateFolder:    return fs::create_directories(storage.Local(path())) ? kDone : kRefused;
    case Command::DeleteFile:      return fs::remove_all(storage.Local(path())) > 0 ? kDone : kRefused;

    // These leave no trace but the record of the request.
    case Command::SetWallpaper:
    case Command::SetRingtone:
    case Command::Dial:
    case Command::SendMessage:
    case Command::Heartbeat:
    case Command::Farewell:        return kDone;

    default:                       return kBadRequest;
    }
    // clang-format on
}

template <class Body>
std::string OrElse(const char* refusal, Body body)
{
    try {
        return body();
    } catch (const std::exception&) {
        return refusal;
    }
}

} // namespace

std::string AnswerMessage(Storage& storage, const Identity& identity, const Request& request)
{
    return OrElse(kRefused, [&] { return Answer(storage, identity, request.command, Parse(request.data)); });
}

std::string AnswerUpload(Storage& storage, const Request& request, const std::string& incoming)
{
    return OrElse(kRefused, [&] {
        const Json::Value argument = Parse(request.data);
        return Print(storage.Adopt(incoming, static_cast<Kind>(argument["Type"].asInt()),
                                   argument["AlbumID"].asString(), argument["Path"].asString()));
    });
}

std::string FindDownload(const Storage& storage, const Request& request)
{
    return OrElse("", [&] {
        Json::Value argument = Parse(request.data);
        if (request.command == Command::AppIcon) {
            for (const Json::Value& app : storage.Apps()) {
                if (app["PackageName"] == argument["PackageName"])
                    argument["Path"] = app["APPPath"];
            }
        }
        const std::string file = storage.Local(argument["Path"].asString());
        return fs::is_regular_file(file) ? file : "";
    });
}

} // namespace phone
