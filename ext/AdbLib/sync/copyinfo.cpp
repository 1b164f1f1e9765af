#include "sync/copyinfo.h"

#include "base/sysdeps.h"

#include <sys/stat.h>

copyinfo::copyinfo(const std::string& local_dir, const std::string& remote_dir, const std::string& name,
                   unsigned entry_mode)
    : lpath(with_trailing_separator(local_dir) + name), rpath(with_trailing_separator(remote_dir) + name),
      mode(entry_mode)
{
    if (S_ISDIR(mode))
        ensure_trailing_separators(lpath, rpath);
}

std::string with_trailing_separator(std::string path)
{
    if (!path.empty() && !adb_is_separator(path.back()))
        path += '/';
    return path;
}

void ensure_trailing_separators(std::string& local, std::string& remote)
{
    local = with_trailing_separator(std::move(local));
    remote = with_trailing_separator(std::move(remote));
}

bool should_push_file(unsigned mode)
{
    return (mode & (S_IFREG | S_IFLNK)) != 0;
}

bool should_pull_file(unsigned mode)
{
    return (mode & (S_IFREG | S_IFLNK | S_IFBLK)) != 0;
}
