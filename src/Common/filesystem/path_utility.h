#pragma once

#include "tstring.h"

namespace ku::filesystem {

/// Where temporary files and folders go.
inline constexpr char kTempFolder[] = "/tmp/Pendrel/";

/// The size of a path buffer, terminator included.
constexpr unsigned long kMaxPath = 260;

/// The platform's hook for the executable's path. On this platform it writes nothing.
void get_my_path8(char* buffer, unsigned long size);

/// Works on the text of paths, in which only '/' separates. A null or empty path gives an empty result.
class path_utility {
public:
    /// "/a/b.tar.gz" gives "b.tar.gz".
    static tstring get_file_name(const char* path);
    /// "/a/b.tar.gz" gives "b.tar".
    static tstring get_file_main_name(const char* path);
    /// "/a/b.tar.gz" gives "gz".
    static tstring get_file_ext(const char* path);

    // Without a '/' to cut at, these three give an empty text and set kErrorWrongParameter.

    /// "a/b/c" gives "a/b/".
    static tstring get_path_dir(const char* path);
    /// "a/b/c" gives "a/".
    static tstring get_path_root(const char* path);
    /// "a/b/c" and "a/b/c/" give "a/b/".
    static tstring get_upper_dir(const char* path);

    /// Both are empty on this platform.
    static tstring get_current_exe_path();
    static tstring get_current_exe_dir();

    /// `base` less one trailing '/' or '\', then `separator` and `name`. An empty base gives `name` alone.
    static tstring combine(const char* base, const char* name, const char* separator);

    // These two throw std::filesystem::filesystem_error if a folder cannot be created. The caller removes the result.

    /// Creates an empty file with a random name in kTempFolder.
    static tstring get_tmp_file();
    /// Creates a folder with a random name in kTempFolder. The result ends in '/'.
    static tstring get_tmpdata_dir();
};

} // namespace ku::filesystem
