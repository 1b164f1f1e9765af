#include "HostCalls.h"
#include "device/KorvexAndroidDevice.h"
#include "device/PathList.h"
#include "json/JsonText.h"

namespace {

struct Rename {
    const char* from;
    const char* to;
};

// The host knows a contact group as an album.
constexpr Rename kGroupToPhone[] = {{"AlbumName", "GroupName"}, {"AlbumID", "ID"}, {"Operator", "Operator"}};
constexpr Rename kGroupToHost[] = {{"GroupName", "AlbumName"}, {"ID", "AlbumID"}};

/// The array `text` with only the named members of each element, renamed. A text that is not JSON stays as it is.
template <std::size_t Count>
std::string Translate(const std::string& text, const Rename (&renames)[Count])
{
    Json::Value source;
    if (!json::parse(text, source))
        return text;
    Json::Value translated(Json::arrayValue);
    for (const Json::Value& element : json::elements(source)) {
        Json::Value& object = translated.append(Json::objectValue);
        for (const Rename& rename : renames)
            object[rename.to] = json::member(element, rename.from);
    }
    return json::toSimpleString(translated);
}

XErrorcode RequestGroups(CKorvexAndroidDevice& device, CommandType type, const std::string& json, std::string& groups)
{
    const XErrorcode result = device.FetchJudged(type, json, groups);
    if (result == XErrorcode_Success)
        groups = Translate(groups, kGroupToHost);
    return result;
}

} // namespace

XErrorcode CKorvexAndroidDevice::DeleteByIds(CommandType type, const std::string& ids)
{
    RecordList<CommonPathParam> entries;
    if (!ReadPathList(ids, entries))
        return XErrorcode_BadJson;
    Json::Value array(Json::arrayValue);
    for (const auto& entry : entries)
        array.append(entry->ID);
    return SendAndJudge(type, json::toSimpleString(array));
}

XErrorcode CKorvexAndroidDevice::GetSMS(ListSink sink, ProgressSink, std::string& userText)
{
    return Guarded([&] { return DeliverList(CommandType_GetSMS, kWholeList, sink, userText); });
}

XErrorcode CKorvexAndroidDevice::UpdateSMS(std::string& items, ProgressSink, std::string&, std::string& reply)
{
    return Guarded([&] { return SendSimpleCommand(CommandType_UpdateSMS, items, reply); });
}

XErrorcode CKorvexAndroidDevice::DeleteSMS(std::string& ids)
{
    return Guarded([&] { return DeleteByIds(CommandType_DeleteSMS, ids); });
}

XErrorcode CKorvexAndroidDevice::GetCallhistroy(ListSink sink, std::string& userText, ProgressSink)
{
    return Guarded([&] { return DeliverList(CommandType_GetCallhistroy, kWholeList, sink, userText); });
}

XErrorcode CKorvexAndroidDevice::UpdateCallhistroy(std::string& items, ProgressSink, std::string&, std::string& reply)
{
    return Guarded([&] {
        Log("UpdateCallhistroy begin");
        return SendSimpleCommand(CommandType_UpdateCallhistroy, items, reply);
    });
}

XErrorcode CKorvexAndroidDevice::DeleteCallhistroy(std::string& ids)
{
    return Guarded([&] {
        Log("DeleteCallhistroy begin");
        return DeleteByIds(CommandType_DeleteCallhistroy, ids);
    });
}

XErrorcode CKorvexAndroidDevice::GetBookmark(ListSink sink, std::string& userText)
{
    return Guarded([&] { return DeliverList(CommandType_GetBookmark, "", sink, userText, /*whenEmpty=*/""); });
}

XErrorcode CKorvexAndroidDevice::UpdateBookmark(std::string& items, ProgressSink, std::string&, std::string& reply)
{
    return Guarded([&] { return SendSimpleCommand(CommandType_UpdateBookmark, items, reply); });
}

XErrorcode CKorvexAndroidDevice::UpdateNotes(std::string& items, ProgressSink, std::string&, std::string& reply)
{
    return Guarded([&] { return SendSimpleCommand(CommandType_UpdateNotes, items, reply); });
}

XErrorcode CKorvexAndroidDevice::DeleteNotes(std::string& ids)
{
    return Guarded([&] { return DeleteByIds(CommandType_DeleteNotes, ids); });
}

XErrorcode CKorvexAndroidDevice::GetContactGroup(std::string& groups)
{
    return Guarded([&] { return RequestGroups(*this, CommandType_GetContactGroup, "", groups); });
}

XErrorcode CKorvexAndroidDevice::UpdateContactGroup(std::string& changes, std::string& groups)
{
    return Guarded([&] {
        return RequestGroups(*this, CommandType_UpdateContactGroup, Translate(changes, kGroupToPhone), groups);
    });
}

XErrorcode CKorvexAndroidDevice::GetContact(ListSink sink, std::string& userText)
{
    return Guarded([&] { return DeliverList(CommandType_GetContact, kWholeList, sink, userText); });
}

XErrorcode CKorvexAndroidDevice::GetRepeatedContact(ListSink sink, std::string& userText)
{
    return GetContact(sink, userText);
}

XErrorcode CKorvexAndroidDevice::UpdateContact(std::string& items, ProgressSink progress, std::string& userText,
                                               std::string& reply)
{
    return Guarded([&] {
        Log("UpdateContact begin");
        Log(items);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): `items` and `reply` may be one text.
        const std::string contacts = items;
        const XErrorcode result = Fetch(CommandType_UpdateContact, contacts, reply);
        if (Json::Value parsed; progress && json::parse(contacts, parsed)) {
            const int count = static_cast<int>(json::size(parsed));
            ReportProgress(progress, count, count, userText.c_str(), 0, 0);
        }
        Log("UpdateContact end");
        return result;
    });
}
