#include "backup/BackupLayout.h"

#include "files/PendingFile.h"
#include "filesystem/FolderReader.h"
#include "filesystem/path_utility.h"
#include "json/JsonText.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <sys/stat.h>

using ku::filesystem::path_utility;

namespace {

using Identity = std::pair<dev_t, ino_t>;

/// What stat says of a link that leads nowhere, which is no part of a backup.
bool IsBrokenLink(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

/// Adds the folders in the folder `name` of `parent`, whose own folders lie at `depth`, and those below them.
bool AddFoldersIn(int parent, const char* name, const std::string& path, int depth, std::set<Identity>& seen,
                  std::vector<std::string>& folders)
{
    FolderReader reader(parent, name);
    std::vector<std::string> children;
    bool read = true;
    while (const char* child = reader.Next()) {
        struct stat status;
        if (fstatat(reader.Descriptor(), child, &status, 0) != 0)
            read = read && IsBrokenLink(errno);
        else if (S_ISDIR(status.st_mode) && seen.emplace(status.st_dev, status.st_ino).second)
            children.emplace_back(child);
    }
    read = read && !reader.Failed();
    std::sort(children.begin(), children.end());
    for (const std::string& child : children) {
        std::string childPath = path;
        if (childPath.back() != '/')
            childPath += '/';
        childPath += child;
        folders.push_back(childPath);
        // The files of a folder lie a level below it, and a walk lists none deeper than kMaxDepth.
        if (depth + 1 < layout::kMaxDepth)
            read = AddFoldersIn(reader.Descriptor(), child.c_str(), childPath, depth + 1, seen, folders) && read;
    }
    return read;
}

} // namespace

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

bool AlbumFoldersBelow(const std::string& root, std::vector<std::string>& folders)
{
    struct stat status;
    if (stat(root.c_str(), &status) != 0)
        return IsBrokenLink(errno);
    if (!S_ISDIR(status.st_mode))
        return true;
    std::set<Identity> seen = {{status.st_dev, status.st_ino}};
    folders.push_back(root);
    return AddFoldersIn(AT_FDCWD, root.c_str(), root, 1, seen, folders);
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
