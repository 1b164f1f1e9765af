#include "backup/BackupText.h"

#include "AppUtil.h"

#include <string_view>

std::string RemoveInvalidChars(std::string name)
{
    constexpr std::string_view kInvalid = "\\/:*?\"><|\r";
    constexpr int kMostRemovals = 1000;
    for (const char invalid : kInvalid) {
        if (name.find(invalid) != std::string::npos)
            name = CAppUtil::Replace(name, {invalid}, "", kMostRemovals);
    }
    return name.substr(0, kMaxFileName);
}

std::string IntToWString(int value)
{
    return std::to_string(value);
}

int WStringToString(const std::string& source, std::string& target)
{
    target = source;
    return 1;
}

int StringToWString(const std::string&, std::wstring&)
{
    return 1;
}
