#include "base/file.h"

#include "UniqueFd.h"
#include "base/sysdeps.h"
#include "filesystem/FileContent.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace bridge::base {
namespace {

constexpr size_t kFirstLinkSize = 4096;
constexpr mode_t kDefaultMode = 0666;

UniqueFd open_file(const std::string& path, int flags, bool follow_symlinks, mode_t mode = 0)
{
    return UniqueFd(unix_open(path.c_str(), flags | O_CLOEXEC | (follow_symlinks ? 0 : O_NOFOLLOW), mode));
}

template <class Prepare>
bool write_file(const std::string& content, const std::string& path, mode_t mode, bool follow_symlinks, Prepare prepare)
{
    UniqueFd fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC, follow_symlinks, mode);
    if (!fd)
        return false;
    if (prepare(fd.Get()) && WriteStringToFd(content, fd.Get()) && adb_close(fd.Release()) == 0)
        return true;

    const int reason = errno;
    RemoveFileIfExists(path);
    errno = reason;
    return false;
}

} // namespace

bool ReadFdToString(int fd, std::string* content)
{
    return ReadAll(fd, *content);
}

bool ReadFileToString(const std::string& path, std::string* content, bool follow_symlinks)
{
    content->clear();
    const UniqueFd fd = open_file(path, O_RDONLY, follow_symlinks);
    return fd && ReadFdToString(fd.Get(), content);
}

bool WriteStringToFd(const std::string& content, int fd)
{
    return WriteFully(fd, content.data(), content.size());
}

bool WriteStringToFile(const std::string& content, const std::string& path, bool follow_symlinks)
{
    return write_file(content, path, kDefaultMode, follow_symlinks, [](int) { return true; });
}

bool WriteStringToFile(const std::string& content, const std::string& path, mode_t mode, uid_t owner, gid_t group,
                       bool follow_symlinks)
{
    return write_file(content, path, mode, follow_symlinks,
                      [&](int fd) { return fchmod(fd, mode) == 0 && fchown(fd, owner, group) == 0; });
}

bool ReadFully(int fd, void* data, size_t count)
{
    for (size_t done = 0; done < count;) {
        const ssize_t got = adb_read(fd, static_cast<char*>(data) + done, count - done);
        if (got == 0)
            errno = 0;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

bool WriteFully(int fd, const void* data, size_t count)
{
    return WriteAll(fd, data, count);
}

bool RemoveFileIfExists(const std::string& path, std::string* err)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return true;
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))
        return unlink(path.c_str()) == 0;
    if (err)
        *err = "is not a regular or symbol link file";
    return false;
}

bool Readlink(const std::string& path, std::string* result)
{
    result->clear();
    for (std::string target(kFirstLinkSize, '\0');; target.resize(target.size() * 2)) {
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) < target.size()) {
            result->assign(target, 0, length);
            return true;
        }
    }
}

std::string GetExecutablePath()
{
    std::string path;
    Readlink("/proc/self/exe", &path);
    return path;
}

} // namespace bridge::base
