#include "XFileSystem.h"

#include "FolderReader.h"
#include "GUIDHelp.h"
#include "path_utility.h"

#include <boost/make_shared.hpp>

#include <filesystem>
#include <map>
#include <utility>

#include <sys/stat.h>

namespace {

struct Walk {
    bool List(int parent, const char* name, const std::string& path, int depth);
    bool Visit(int parent, const char* name, const std::string& path, int depth);
    bool MayEnter(int parent, const char* name);
    void Report(EnumType type, const std::string& path, std::uint64_t size) const;

    EnumType flags;
    int maxDepth;
    FileEnumList& out;
    long long* total;
    std::map<std::pair<dev_t, ino_t>, int> linkPasses{};
};

bool Walk::List(int parent, const char* name, const std::string& path, int depth)
{
    FolderReader folder(parent, name);
    while (const char* child = folder.Next()) {
        if (!Visit(folder.Descriptor(), child, path + (path.back() == '/' ? "" : "/") + child, depth))
            return false;
    }
    return !folder.Failed();
}

bool Walk::Visit(int parent, const char* name, const std::string& path, int depth)
{
    struct stat status;
    if (fstatat(parent, name, &status, 0) != 0) {
        const bool brokenLink = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
        return brokenLink;
    }

    if (S_ISREG(status.st_mode))
        Report(EnumType_File, path, status.st_size);
    if (!S_ISDIR(status.st_mode))
        return true;
    Report(EnumType_Folder, path, 0);
    return depth >= maxDepth || (MayEnter(parent, name) && List(parent, name, path, depth + 1));
}

bool Walk::MayEnter(int parent, const char* name)
{
    struct stat status;
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return !S_ISLNK(status.st_mode) || ++linkPasses[{status.st_dev, status.st_ino}] <= kMostPassesOfOneLink;
}

void Walk::Report(EnumType type, const std::string& path, std::uint64_t size) const
{
    if ((flags & type) == 0)
        return;
    out.push_back(boost::make_shared<FileEnumInfo>(FileEnumInfo{path, size, type}));
    if (total != nullptr)
        *total += size;
}

} // namespace

bool CXFileSystem::RecurseEnumFilePathEx(EnumType flags, std::string folder, int depth, int maxDepth, FileEnumList& out,
                                         long long* total)
{
    return Walk{flags, maxDepth, out, total}.List(AT_FDCWD, folder.c_str(), folder, depth);
}

std::string CXFileSystem::GetTmpFile()
{
    return ku::filesystem::kTempFolder + CGUIDHelp::CreateGUID_N();
}

std::string CXFileSystem::GetTmpDir()
{
    std::string path = GetTmpFile();
    std::filesystem::create_directories(path);
    return path;
}
