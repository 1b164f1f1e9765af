// The input is a phone's replies (see MakePhone). The phone is described, backed up, and the backup restored.

#include "Fence.h"
#include "ScriptedPhone.h"
#include "StrictJson.h"
#include "TestSupport.h"
#include "backup/BackupLayout.h"
#include "backup/ListText.h"
#include "device/KorvexAndroidDevice.h"
#include "json/JsonText.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

// An album that is listed n times is restored n times, which would make a large input look like a hang.
constexpr std::size_t kMostFilesToRestore = 100;

struct PersonalList {
    CommandType get;
    CommandType update;
};

constexpr PersonalList kPersonalLists[] = {
    {CommandType_GetContact, CommandType_UpdateContact},
    {CommandType_GetSMS, CommandType_UpdateSMS},
    {CommandType_GetCallhistroy, CommandType_UpdateCallhistroy},
    {CommandType_GetBookmark, CommandType_UpdateBookmark},
};

/// The items of a list as a backup keeps it, line by line.
std::size_t CountItems(const std::string& list)
{
    std::size_t count = 0;
    ForEachStoredLine(list, [&](const std::string& line) {
        Json::Value items;
        json::parse(line, items);
        count += json::size(items);
    });
    return count;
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

bool IsPackage(const std::string& path, const std::string& folder)
{
    return path.rfind(layout::Entry(folder, layout::kPackages) + '/', 0) == 0;
}

void RequireNothingLost(const std::vector<Section>& replies, const std::vector<Request>& backup,
                        const std::string& folder)
{
    const auto newPhone = MakePhone({});
    Require(Restore(folder, newPhone) == XErrorcode_Success, "a backup that succeeded can be restored");

    std::set<std::string> uploaded;
    for (const Request& request : newPhone->requests.All()) {
        if (request.kind == Request::Upload && !IsPackage(request.localPath, folder))
            uploaded.insert(std::filesystem::canonical(request.localPath));
        for (const PersonalList& list : kPersonalLists) {
            if (request.type == list.update)
                Require(CountItems(request.data) == CountItems(FirstReply(replies, list.get)),
                        "every item is restored");
        }
    }
    const std::size_t downloaded = std::count_if(backup.begin(), backup.end(), [&](const Request& request) {
        return request.kind == Request::Download && !IsPackage(request.localPath, folder);
    });
    Require(uploaded.size() == downloaded, "every photo, video and track is restored");
}

} // namespace

void Fuzz(const std::string& input)
{
    const std::vector<Section> replies = SectionsOf(input);
    const TempDir scratch;
    std::string folder = scratch / "backup";
    const Fence fence(folder);
    AskAboutPhone(replies);

    const auto phone = MakePhone(replies);
    const XErrorcode result = MakeDevice(phone, "127.0.0.1")->Backup(folder, nullptr, nullptr, nullptr);
    const std::vector<std::string> files = ListFiles(folder);
    Require(std::none_of(files.begin(), files.end(), layout::IsLeftover), "no partial file is left");
    if (result == XErrorcode_Success && files.size() <= kMostFilesToRestore)
        RequireNothingLost(replies, phone->requests.All(), folder);
}
