// A backup folder, shown as if it were a phone.

#include "backup/AndroidBackupParse.h"
#include "backup/BackupLayout.h"
#include "backup/ListText.h"
#include "filesystem/XFileSystem.h"
#include "filesystem/file_utility.h"
#include "filesystem/path_utility.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

using ku::filesystem::file_utility;

namespace {

constexpr const char* kMessagesPath = "/SMS";
constexpr const char* kContactsPath = "/Contact";

struct ListFile {
    const char* phonePath;
    const char* name;
};

constexpr ListFile kListFiles[] = {
    {kMessagesPath, layout::kMessages},
    {kContactsPath, layout::kContacts},
    {"/CallHistory", layout::kCalls},
    {"/BookMark", layout::kBookmarks},
};

/// The shown names of a backup's applications.
class AppNames {
public:
    explicit AppNames(const std::string& appList)
    {
        std::size_t skipped = 0;
        ForEachLine(appList, [&](const std::string& line) { CJsonConvert::JsonConvert_2(line, m_apps, &skipped); });
        for (const auto& app : m_apps)
            m_byFileName.emplace(layout::PackageFileName(app->ID), app->ShowName);
    }

    /// That of the application which the file is named after, else of the first whose package occurs in its path.
    std::string Of(const std::string& packageFile) const
    {
        const auto exact = m_byFileName.find(ku::filesystem::path_utility::get_file_name(packageFile.c_str()));
        if (exact != m_byFileName.end())
            return exact->second;
        for (const auto& app : m_apps) {
            if (packageFile.find(app->ID) != std::string::npos)
                return app->ShowName;
        }
        return "";
    }

private:
    RecordList<Korvex_APPInfo> m_apps;
    std::unordered_map<std::string, std::string> m_byFileName;
};

/// Real paths begin with the host's own text for the folder, a trailing slash included.
std::string RealPath(const std::string& folder, const char* name)
{
    return folder + '/' + name;
}

/// All that the walk finds, even if it does not get to the end.
FileEnumList FilesBelow(const std::string& folder, int maxDepth)
{
    FileEnumList files;
    CXFileSystem::RecurseEnumFilePathEx(EnumType_File, folder, 1, maxDepth, files, nullptr);
    files.remove_if([](const auto& file) { return layout::IsLeftover(file->path); });
    return files;
}

Json::Value RootEntry()
{
    return json::object({{"PhonePath", "/"}, {"RealPath", ""}, {"Size", -1}, {"Type", FileType_Folder}});
}

Json::Value FileEntry(const std::string& phonePath, const std::string& realPath, std::uint64_t size)
{
    return json::object({{"ModifyTime", ""},
                         {"PhonePath", phonePath},
                         {"RealPath", realPath},
                         {"Size", static_cast<double>(size)},
                         {"Type", FileType_File}});
}

Json::Value Function(const char* phonePath)
{
    return json::object({{"NodeName", "/"}, {"Path", phonePath}});
}

} // namespace

bool CAndroidBackupParse::LoadBackupView(const std::string& folder, std::string& out)
{
    Json::Value view;
    view["Functions"] = json::object({{"Contact", Function(kContactsPath)}, {"SMS", Function(kMessagesPath)}});
    Json::Value& files = view["Files"];
    files.append(RootEntry());

    for (const ListFile& list : kListFiles) {
        const std::string path = RealPath(folder, list.name);
        if (!file_utility::is_file_exist(path.c_str()))
            return false;
        files.append(FileEntry(list.phonePath, path, file_utility::get_filesize(path.c_str())));
    }

    const AppNames names(RealPath(folder, layout::kApps));
    for (const auto& file : FilesBelow(RealPath(folder, layout::kPackages), 1))
        files.append(FileEntry("/APP/" + names.Of(file->path), file->path, file->size));

    // The files that a restore of a folder that it can read sends: those directly in the folders that it sends as
    // albums, each folder once, that have a name to be sent by.
    for (const layout::MediaKind& kind : layout::kMediaKinds) {
        const std::string root = RealPath(folder, kind.folder);
        std::vector<std::string> albums;
        layout::AlbumFoldersBelow(root, albums);
        const std::unordered_set<std::string> sent(albums.begin(), albums.end());
        for (const auto& file : FilesBelow(root, layout::kMaxDepth)) {
            const std::string& path = file->path;
            if (sent.count(path.substr(0, path.rfind('/'))) != 0 && layout::SentName(path))
                files.append(FileEntry(layout::WithSlashes(path.substr(folder.size())), path, file->size));
        }
    }

    out = json::toSimpleString(view);
    return true;
}
