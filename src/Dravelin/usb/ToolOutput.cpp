#include "ToolOutput.h"

#include "UniqueFd.h"
#include "filesystem/FileContent.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool ClaimFolder(const std::string& path)
{
    constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
    mkdir(path.c_str(), ACCESSPERMS & ~kOthersWrite);
    const UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status = {};
    if (!folder || fstat(folder.Get(), &status) != 0 || status.st_uid != geteuid())
        return false;
    return (status.st_mode & kOthersWrite) == 0 || fchmod(folder.Get(), status.st_mode & ALLPERMS & ~kOthersWrite) == 0;
}

} // namespace

std::string RunIntoFile(const std::string& pipeline, const std::string& file)
{
    if (!ClaimFolder(file.substr(0, file.rfind('/'))))
        return {};
    // What has this name may be stale output, or a link from a time when the folder was open.
    if (unlink(file.c_str()) != 0 && errno != ENOENT)
        return {};
    // The status says nothing: grep fails on an empty listing, and a host that reaps children hides it.
    [[maybe_unused]] const int status = std::system((pipeline + " > " + file).c_str());
    std::string output;
    return ReadWholeFile(file, output) ? output : "";
}
