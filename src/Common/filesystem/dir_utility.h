#pragma once

#include "tstring.h"

namespace ku::filesystem {

/// The reason for a failure is in ku::get_last_error().
class dir_utility {
public:
    /// Follows links.
    static bool is_dir(const char* path);
    static bool is_dir(int descriptor);
    static bool is_empty_directory(const char* path);

    /// Empty if it cannot be read or has 260 bytes or more.
    static tstring get_current_working_directory();
    /// Affects every thread of the process.
    static bool set_current_working_directory(const char* path);

    /// Removes an empty directory.
    static bool delete_dir(const char* path);
    /// Removes all that it can, following no link. False if anything stayed.
    static bool delete_dir_tree(const char* path);

    /// 0 if the directory is there afterwards, otherwise -1.
    static int make_dir(const char* path, unsigned int mode);
    /// The same, with the missing parents. Refuses a path of 260 bytes or more.
    static int make_dir_tree(const char* path, unsigned int mode);
};

} // namespace ku::filesystem
