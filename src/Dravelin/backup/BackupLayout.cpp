#include "backup/BackupLayout.h"

#include "files/PendingFile.h"
#include "filesystem/path_utility.h"
#include "json/JsonText.h"

#include <algorithm>

using ku::filesystem::path_utility;

namespace layout {

std::string InfoText(const Korvex_BackupInfo& info)
{
    Json::Value object;
    for (const auto& [name, field] : kInfoMembers)
        object[name] = info.*field;
    return json::toSimpleString(object);
}

std::string AppLine(const Korvex_APPInfo& app)
{
    const Json::Value object = json::object({{"Location", static_cast<int>(app.Location)},
                                             {"PackageName", app.ID},
                                             {"ShowName", app.ShowName},
                                             {"Size", static_cast<double>(app.Size)},
                                             {"Ver", app.Ver},
                                             {"Vercode", app.Vercode}});
    return json::toSimpleString(object) + '\n';
}

std::string Entry(const std::string& backup, const char* name)
{
    return path_utility::combine(backup.c_str(), name, "/");
}

std::optional<std::string> AlbumFolder(const std::string& backup, const MediaKind& kind, const std::string& albumId)
{
    const std::string below = '/' + WithSlashes(albumId);
    if (below.find('\0') != std::string::npos || (below + '/').find("/../") != std::string::npos)
        return std::nullopt;
    return Entry(backup, kind.folder) + below;
}

std::optional<std::string> PackageFile(const std::string& backup, const std::string& package)
{
    if (!IsPlainFileName(package))
        return std::nullopt;
    return Entry(backup, kPackages) + '/' + PackageFileName(package);
}

std::string PackageFileName(const std::string& package)
{
    return package + ".apk";
}

bool IsPlainFileName(std::string_view name)
{
    const auto endsName = [](char c) { return c == '/' || c == '\\' || c == '\0'; };
    return !name.empty() && name != "." && name != ".." && std::none_of(name.begin(), name.end(), endsName);
}

std::optional<std::string> SentName(const std::string& path)
{
    std::string name = path_utility::get_file_name(WithSlashes(path).c_str());
    if (!IsPlainFileName(name))
        return std::nullopt;
    return name;
}

bool IsLeftover(const std::string& path)
{
    return PendingFile::IsPendingName(path_utility::get_file_name(path.c_str()));
}

std::string WithSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace layout
