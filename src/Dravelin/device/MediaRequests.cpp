#include "device/MediaRequests.h"

#include "DravelinModule.h"
#include "json/JsonText.h"

std::string AlbumPageArgument(const std::string& albumId, int start, int limit)
{
    return json::objectText({{"AlbumID", albumId}, {"Limit", limit}, {"Start", start}});
}

std::string MusicPageArgument(int start, int limit)
{
    return json::objectText({{"Limit", limit}, {"Start", start}, {"iMusic", 1}});
}

std::string RingtonePageArgument(int start, int limit)
{
    Json::Value argument = json::object({{"Limit", limit}, {"Start", start}, {"iMusic", 0}});
    if (_AtlModuleAndroid.IsTransferMode())
        argument["SystemRingtone"] = 0;
    return json::toSimpleString(argument);
}
