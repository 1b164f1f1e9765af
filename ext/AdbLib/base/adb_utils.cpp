#include "base/adb_utils.h"

#include "UniqueFd.h"
#include "base/fatal.h"
#include "base/string_utils.h"
#include "base/stringprintf.h"
#include "base/sysdeps.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <libgen.h>
#include <paths.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

constexpr int kFolderMode = 0775;
constexpr int kAndroidFolderMode = 0750;
constexpr long kLeastPasswordBuffer = 16 * 1024;
constexpr size_t kDumpedBytes = 16;

bool tcp_target_is_valid(const std::string& target, int lowest_port, const char* role, std::string* error)
{
    if (!bridge::base::StartsWith(target, "tcp:"))
        return true;
    const std::string port_text = target.substr(target.find(':') + 1);
    int port = 0;
    if (bridge::base::ParseInt(port_text, &port, lowest_port))
        return true;
    *error = bridge::base::StringPrintf("Invalid %s port: '%s'", role, port_text.c_str());
    return false;
}

} // namespace

int adb_mkdir(const std::string& path, int mode)
{
    return mkdir(path.c_str(), mode);
}

bool mkdirs(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return true;

    const std::string parent = adb_dirname(path);
    if (parent == path) {
        errno = ENOENT;
        return false;
    }
    if (!mkdirs(parent))
        return false;
    if (adb_mkdir(path, kFolderMode) == 0)
        return true;

    const int reason = errno;
    const bool made_by_another = directory_exists(path);
    errno = reason;
    return made_by_another;
}

bool directory_exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool getcwd(std::string* cwd)
{
    const std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), std::free);
    if (path)
        *cwd = path.get();
    return path != nullptr;
}

// The system library's basename and dirname write to their argument alone, so a copy makes them safe on any thread.

std::string adb_basename(const std::string& path)
{
    return basename(std::string(path).data());
}

std::string adb_dirname(const std::string& path)
{
    return dirname(std::string(path).data());
}

std::string adb_get_homedir_path()
{
    if (const char* home = std::getenv("HOME"))
        return home;

    std::string buffer(std::max(sysconf(_SC_GETPW_R_SIZE_MAX), kLeastPasswordBuffer), '\0');
    passwd entry{};
    passwd* found = nullptr;
    getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    return found ? found->pw_dir : "";
}

std::string adb_get_android_dir_path()
{
    std::string path = adb_get_homedir_path() + "/.android";
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        adb_mkdir(path, kAndroidFolderMode);
    return path;
}

void close_stdin()
{
    const UniqueFd null_device(adb_open(_PATH_DEVNULL, O_RDONLY));
    if (!null_device)
        fatal_errno("failed to open %s", _PATH_DEVNULL);
    if (TEMP_FAILURE_RETRY(dup2(null_device.Get(), STDIN_FILENO)) == -1)
        fatal_errno("failed to redirect stdin to %s", _PATH_DEVNULL);
}

bool set_file_block_mode(int fd, bool block)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && fcntl(fd, F_SETFL, block ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

std::string escape_arg(const std::string& s)
{
    return "'" + bridge::base::Join(bridge::base::Split(s, "'"), R"('\'')") + "'";
}

std::string dump_hex(const void* data, size_t count)
{
    std::string digits;
    std::string characters;
    for (const char c : std::string_view(static_cast<const char*>(data), std::min(count, kDumpedBytes))) {
        bridge::base::StringAppendF(&digits, "%02x", static_cast<unsigned char>(c));
        characters += c >= ' ' && c <= '~' ? c : '.';
    }
    return digits + " " + characters;
}

std::string perror_str(const char* msg)
{
    return bridge::base::StringPrintf("%s: %s", msg, errno_text().c_str());
}

bool forward_targets_are_valid(const std::string& source, const std::string& dest, std::string* error)
{
    return tcp_target_is_valid(source, 0, "source", error) && tcp_target_is_valid(dest, 1, "destination", error);
}

void AdbCloser::Close(int fd)
{
    adb_close(fd);
}
