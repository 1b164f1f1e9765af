#include "file_utility.h"

#include "last_error.h"

#include <sys/stat.h>

namespace ku::filesystem {

bool file_utility::is_file(const char* path)
{
    struct stat status;
    return !is_null_or_empty(path) && stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool file_utility::is_file_exist(const char* path)
{
    return is_file(path);
}

std::int64_t file_utility::get_filesize(const char* path)
{
    if (is_null_or_empty(path)) {
        set_last_error(kErrorWrongParameter);
        return -1;
    }
    struct stat status;
    return stat(path, &status) == 0 && (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) ? status.st_size : -1;
}

} // namespace ku::filesystem
