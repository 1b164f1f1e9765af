#pragma once

// Whole files and exact counts. On failure errno tells why.

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace bridge::base {

/// Both replace `*content`.
bool ReadFdToString(int fd, std::string* content);
bool ReadFileToString(const std::string& path, std::string* content, bool follow_symlinks = false);

bool WriteStringToFd(const std::string& content, int fd);

/// A file that was opened but could not be written is removed.
bool WriteStringToFile(const std::string& content, const std::string& path, bool follow_symlinks = false);

/// As above; the file has exactly this mode, owner and group before the content goes in.
bool WriteStringToFile(const std::string& content, const std::string& path, mode_t mode, uid_t owner, gid_t group,
                       bool follow_symlinks = false);

/// False, with errno 0, if the file ends first.
bool ReadFully(int fd, void* data, size_t count);
bool WriteFully(int fd, const void* data, size_t count);

/// Removes a regular file or a symbolic link and refuses anything else. True if there is nothing to remove.
bool RemoveFileIfExists(const std::string& path, std::string* err = nullptr);

bool Readlink(const std::string& path, std::string* result);

/// Empty if it cannot be found.
std::string GetExecutablePath();

} // namespace bridge::base
