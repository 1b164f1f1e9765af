#include "dir_utility.h"

#include "FolderReader.h"
#include "last_error.h"
#include "path_utility.h"

#include <cstring>

#include <sys/stat.h>

namespace ku::filesystem {
namespace {

template <class Result>
Result wrong_parameter(Result result)
{
    set_last_error(kErrorWrongParameter);
    return result;
}

// Whatever stays below a folder keeps that folder from going, so the last removal speaks for the whole tree.
bool remove_entry(int parent, const char* name)
{
    FolderReader folder(parent, name, O_NOFOLLOW);
    while (const char* child = folder.Next())
        remove_entry(folder.Descriptor(), child);
    return unlinkat(parent, name, 0) == 0 || unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

} // namespace

bool dir_utility::is_dir(const char* path)
{
    if (is_null_or_empty(path))
        return wrong_parameter(false);
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool dir_utility::is_dir(int descriptor)
{
    struct stat status;
    return fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

bool dir_utility::is_empty_directory(const char* path)
{
    if (is_null_or_empty(path))
        return false;
    FolderReader folder(AT_FDCWD, path);
    return folder.Next() == nullptr && !folder.Failed();
}

tstring dir_utility::get_current_working_directory()
{
    char path[kMaxPath];
    return getcwd(path, sizeof path) != nullptr ? path : "";
}

bool dir_utility::set_current_working_directory(const char* path)
{
    return is_null_or_empty(path) ? wrong_parameter(false) : chdir(path) == 0;
}

bool dir_utility::delete_dir(const char* path)
{
    return path != nullptr && rmdir(path) == 0;
}

bool dir_utility::delete_dir_tree(const char* path)
{
    if (!is_dir(path))
        return wrong_parameter(false);

    // With a '/' after its name, a link would be followed in spite of O_NOFOLLOW.
    tstring name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return remove_entry(AT_FDCWD, name.c_str());
}

int dir_utility::make_dir(const char* path, unsigned int mode)
{
    if (is_null_or_empty(path))
        return wrong_parameter(-1);

    // Tried before looking, so that two threads that make the same directory both succeed.
    if (mkdir(path, mode) == 0)
        return 0;
    const unsigned int reason = get_last_error();
    if (is_dir(path))
        return 0;
    set_last_error(reason);
    return -1;
}

int dir_utility::make_dir_tree(const char* path, unsigned int mode)
{
    if (is_null_or_empty(path) || std::strlen(path) >= kMaxPath)
        return wrong_parameter(-1);

    const tstring whole = path;
    std::size_t end = whole.find_first_not_of('/');
    for (; (end = whole.find('/', end)) != tstring::npos; ++end) {
        if (make_dir(whole.substr(0, end).c_str(), mode) != 0)
            return -1;
    }
    return make_dir(path, mode);
}

} // namespace ku::filesystem
