#include "path_utility.h"

#include "Ascii.h"
#include "GUIDHelp.h"
#include "UniqueFd.h"
#include "last_error.h"

#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

namespace ku::filesystem {
namespace {

std::string_view view_of(const char* path)
{
    return path != nullptr ? path : "";
}

tstring up_to_separator(std::string_view path, std::size_t separator)
{
    if (separator != std::string_view::npos)
        return tstring(path.substr(0, separator + 1));
    if (!path.empty())
        set_last_error(kErrorWrongParameter);
    return {};
}

// A GUID's 32 digits, those of its third group in lower case.
tstring random_name()
{
    constexpr std::size_t kThirdGroup = 12;
    constexpr std::size_t kGroupLength = 4;
    tstring name = CGUIDHelp::CreateGUID_N();
    name.replace(kThirdGroup, kGroupLength, AsciiLower(name.substr(kThirdGroup, kGroupLength)));
    return name;
}

tstring fresh_tmp_path()
{
    std::filesystem::create_directory(kTempFolder);
    return kTempFolder + random_name();
}

} // namespace

void get_my_path8(char* /*buffer*/, unsigned long /*size*/) {}

tstring path_utility::get_file_name(const char* path)
{
    const std::string_view text = view_of(path);
    const std::size_t separator = text.rfind('/');
    return tstring(separator != std::string_view::npos ? text.substr(separator + 1) : text);
}

tstring path_utility::get_file_main_name(const char* path)
{
    const tstring name = get_file_name(path);
    return name.substr(0, name.rfind('.'));
}

tstring path_utility::get_file_ext(const char* path)
{
    const tstring name = get_file_name(path);
    const std::size_t dot = name.rfind('.');
    return dot != tstring::npos ? name.substr(dot + 1) : tstring();
}

tstring path_utility::get_path_dir(const char* path)
{
    const std::string_view text = view_of(path);
    return up_to_separator(text, text.rfind('/'));
}

tstring path_utility::get_path_root(const char* path)
{
    const std::string_view text = view_of(path);
    return up_to_separator(text, text.find('/'));
}

tstring path_utility::get_upper_dir(const char* path)
{
    const std::string_view text = view_of(path);
    const std::string_view all_but_last = text.substr(0, text.size() - 1);
    return up_to_separator(text, all_but_last.rfind('/'));
}

tstring path_utility::get_current_exe_path()
{
    char path[kMaxPath] = {};
    get_my_path8(path, sizeof path);
    return path;
}

tstring path_utility::get_current_exe_dir()
{
    return get_upper_dir(get_current_exe_path().c_str());
}

tstring path_utility::combine(const char* base, const char* name, const char* separator)
{
    tstring path(view_of(base));
    if (!path.empty()) {
        if (path.back() == '/' || path.back() == '\\')
            path.pop_back();
        path += view_of(separator);
    }
    path += view_of(name);
    return path;
}

tstring path_utility::get_tmp_file()
{
    tstring path = fresh_tmp_path();
    const UniqueFd file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, DEFFILEMODE));
    return path;
}

tstring path_utility::get_tmpdata_dir()
{
    tstring path = fresh_tmp_path() + '/';
    std::filesystem::create_directory(path);
    return path;
}

} // namespace ku::filesystem
