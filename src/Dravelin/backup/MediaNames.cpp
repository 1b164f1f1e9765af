#include "backup/MediaNames.h"

#include "backup/BackupLayout.h"
#include "backup/BackupText.h"
#include "files/PendingFile.h"
#include "filesystem/path_utility.h"

#include <algorithm>

using ku::filesystem::path_utility;

namespace {

/// A longer ending is no extension, and is not kept at the cost of the name before it.
constexpr std::size_t kMaxExtension = kMaxFileName / 2;

/// The first `size` bytes, less what they hold of a UTF-8 sequence that they would split.
std::string Cut(std::string text, std::size_t size)
{
    if (text.size() < size)
        return text;
    text.resize(size);
    const auto isContinuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    const auto lead = std::find_if_not(text.rbegin(), text.rend(), isContinuation);
    if (lead == text.rend())
        return text;
    const auto first = static_cast<unsigned char>(*lead);
    const auto needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    const auto present = lead - text.rbegin() + 1;
    if (present < needed)
        text.resize(size - present);
    return text;
}

std::string Cleaned(std::string name)
{
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    return Cut(RemoveInvalidChars(path_utility::get_file_name(name.c_str())), kMaxFileName);
}

std::string Numbered(const std::string& name, int number)
{
    const std::string suffix = " (" + IntToWString(number) + ')';
    const std::string extension = path_utility::get_file_ext(name.c_str());
    const std::string ending = extension.empty() ? suffix : suffix + '.' + extension;
    const std::string main = path_utility::get_file_main_name(name.c_str());
    if (main.size() + ending.size() > kMaxFileName && extension.size() > kMaxExtension)
        return Cut(name, kMaxFileName - suffix.size()) + suffix;
    return Cut(main, kMaxFileName - ending.size()) + ending;
}

} // namespace

std::string MediaFileName(const std::string& showName, const std::string& phonePath)
{
    for (const std::string* source : {&showName, &phonePath}) {
        std::string name = Cleaned(*source);
        if (layout::IsPlainFileName(name) && !layout::IsLeftover(name))
            return name;
    }
    return "unnamed";
}

std::string AlbumPaths::Claim(const std::string& name)
{
    if (TryToClaim(name))
        return m_prefix + name;
    // Long names that differ only in what is cut off share their numbers.
    int& number = m_lastNumber[Numbered(name, 1)];
    for (;;) {
        const std::string numbered = Numbered(name, ++number);
        if (TryToClaim(numbered))
            return m_prefix + numbered;
    }
}

bool AlbumPaths::TryToClaim(const std::string& name)
{
    return m_tried.insert(name).second && !EntryExists(m_prefix + name);
}
