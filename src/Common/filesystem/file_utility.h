#pragma once

#include <cstdint>

namespace ku::filesystem {

/// Links are followed.
class file_utility {
public:
    /// Both are true only for a regular file.
    static bool is_file(const char* path);
    static bool is_file_exist(const char* path);

    /// The size of a regular file or a directory; otherwise -1.
    static std::int64_t get_filesize(const char* path);
};

} // namespace ku::filesystem
