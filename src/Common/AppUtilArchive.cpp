#include "AppUtil.h"
#include "UniqueFd.h"
#include "filesystem/XFileSystem.h"
#include "filesystem/dir_utility.h"
#include "filesystem/path_utility.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ku::filesystem::dir_utility;
using ku::filesystem::path_utility;

namespace {

constexpr char kArchiver[] = "7z";
constexpr char kNoWildcards[] = "-spd"; // A star or a question mark in a name stands for itself.
constexpr int kFoldersUpToArchiver = 4;

class ScratchFolder {
public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { dir_utility::delete_dir_tree(m_path.c_str()); }

    /// Ends in '/'.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path = path_utility::get_tmpdata_dir();
};

// The archiver gets none of the host's descriptors but standard error, and a question that it asks meets the end of
// its input at once.
class ArchiverDescriptors {
public:
    ArchiverDescriptors() { posix_spawn_file_actions_init(&m_actions); }
    ArchiverDescriptors(const ArchiverDescriptors&) = delete;
    ArchiverDescriptors& operator=(const ArchiverDescriptors&) = delete;
    ~ArchiverDescriptors() { posix_spawn_file_actions_destroy(&m_actions); }

    bool Prepare()
    {
        return posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1) == 0;
    }

    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
};

// The one that ships with the application, or else the one on the search path.
std::string ArchiverPath()
{
    std::string folder = path_utility::get_current_exe_dir();
    for (int i = 0; i < kFoldersUpToArchiver; ++i)
        folder = path_utility::get_upper_dir(folder.c_str());
    return folder.empty() ? kArchiver : folder + "MacOS/" + kArchiver;
}

bool RunArchiver(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), ArchiverPath());
    std::vector<char*> argv(arguments.size() + 1);
    std::transform(arguments.begin(), arguments.end(), argv.begin(), [](std::string& word) { return word.data(); });

    ArchiverDescriptors descriptors;
    pid_t child = 0;
    if (!descriptors.Prepare() || posix_spawnp(&child, argv[0], descriptors.Get(), nullptr, argv.data(), environ) != 0)
        return false;

    int status = 0;
    return TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The archiver takes a leading '-' for a switch and a leading '@' for a list of files.
std::string AsOperand(const std::string& path)
{
    return path.front() == '/' ? path : "./" + path;
}

// An empty `entry` stands for all.
bool Extract(const std::string& archive, const std::string& folder, const std::string& entry)
{
    // For a star in the output folder the archiver always puts the archive's name, and so would fill another folder.
    if (archive.empty() || folder.empty() || folder.find('*') != std::string::npos)
        return false;

    std::vector<std::string> arguments = {"x", kNoWildcards, AsOperand(archive), "-o" + folder};
    if (!entry.empty())
        arguments.push_back("-i!" + entry);
    return RunArchiver(std::move(arguments));
}

std::string FirstEntry(const std::string& folder)
{
    FileEnumList entries;
    CXFileSystem::RecurseEnumFilePathEx(EnumType_All, folder, 1, 1, entries, nullptr);
    return entries.empty() ? std::string() : entries.front()->path;
}

// Through ".." or a link, a name from an archive could lead to any file of the desktop.
bool ExistsInside(const std::string& folder, const std::string& path)
{
    std::error_code error;
    const std::string target = std::filesystem::canonical(path, error);
    return !error && target.rfind(std::filesystem::canonical(folder).string() + "/", 0) == 0;
}

// std::filesystem::copy_file does not open its files close-on-exec.
bool CopyRegularFile(const std::string& from, const std::string& to)
{
    const UniqueFd source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (!source || fstat(source.Get(), &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode)) {
        errno = EISDIR;
        return false;
    }

    UniqueFd target(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, status.st_mode & ACCESSPERMS));
    if (!target)
        return false;
    ssize_t count = 0;
    do {
        count = TEMP_FAILURE_RETRY(sendfile(target.Get(), source.Get(), nullptr, status.st_size));
    } while (count > 0);
    return count == 0 && close(target.Release()) == 0;
}

} // namespace

int CAppUtil::Zip(const std::string& folder, const std::string& archive)
{
    if (!dir_utility::is_dir(folder.c_str()) || archive.empty())
        return 0;
    // "/." stands for all that the folder holds. "/*" would make a pattern of the folder's own name too.
    return RunArchiver({"a", "-tzip", kNoWildcards, AsOperand(archive), AsOperand(folder) + "/."}) ? 1 : 0;
}

int CAppUtil::UnZip(const std::string& archive, const std::string& folder, const std::string& /*unused*/)
{
    return Extract(archive, folder, "") ? 1 : 0;
}

int CAppUtil::UnZipOneFile(const std::string& archive, const std::string& entry, const std::string& destination,
                           const std::string& /*unused*/)
{
    const ScratchFolder scratch;
    if (!Extract(archive, scratch.Path(), entry))
        return 0;

    const std::string extracted = entry.empty() ? FirstEntry(scratch.Path()) : scratch.Path() + entry;
    if (!ExistsInside(scratch.Path(), extracted))
        return 0;
    if (!CopyRegularFile(extracted, destination)) {
        const std::error_code reason(errno, std::generic_category());
        throw std::filesystem::filesystem_error("cannot copy", extracted, destination, reason);
    }
    return 1;
}
