#include "backup/ListText.h"

#include "Ascii.h"
#include "Companion.h"
#include "files/PendingFile.h"
#include "filesystem/FileContent.h"
#include "filesystem/file_utility.h"
#include "json/JsonText.h"

#include <utility>

namespace {

bool HasOneLine(const std::string& text)
{
    return text.find('\n') >= text.find_last_not_of('\n');
}

/// As the reader takes one line: blank, or one array whose every element is an object, since any other would be no
/// item, and what follows the array on its line would not be read at all.
bool IsSoundLine(const std::string& line)
{
    if (IsBlank(line))
        return true;
    bool hasElements = false;
    bool allItems = true;
    const bool parsed = json::parseWholeElements(line, [&](const Json::Value& element) {
        hasElements = true;
        allItems = allItems && element.isObject();
    });
    if (!parsed)
        return false;
    Json::Value root;
    return hasElements ? allItems : json::parseWhole(line, root) && root.isArray();
}

/// Hands `visit` the lines of a file's `content`, each without its line feed, as a restore reads them.
void VisitLines(std::string content, const std::function<void(const std::string&)>& visit)
{
    if (!content.empty() && content.back() == '\n')
        content.pop_back();

    std::size_t start = 0;
    for (auto end = content.find('\n'); end != std::string::npos; end = content.find('\n', start)) {
        visit(content.substr(start, end - start));
        start = end + 1;
    }
    // The last line is usually the only one, and far too long to copy.
    if (start < content.size())
        visit(content.erase(0, start));
}

} // namespace

std::string AsLine(std::string list)
{
    Json::Value parsed;
    if (!HasOneLine(list) && json::parseWhole(list, parsed))
        list = json::toSimpleString(parsed);
    list += '\n';
    return list;
}

void ForEachStoredLine(const std::string& list, const std::function<void(const std::string&)>& visit)
{
    // A text of one line, as every line of a backup is, is read where it stands: it may hold a lifetime of messages.
    if (HasOneLine(list)) {
        visit(list);
        return;
    }
    VisitLines(AsLine(list), visit);
}

std::size_t CountLists(const std::string& list)
{
    std::size_t lists = 0;
    ForEachStoredLine(list, [&](const std::string& line) { lists += IsBlank(line) ? 0 : 1; });
    return lists;
}

XErrorcode CheckList(const std::string& text)
{
    bool sound = true;
    ForEachStoredLine(text, [&](const std::string& line) { sound = sound && IsSoundLine(line); });
    if (sound)
        return XErrorcode_Success;
    return FailureIn(text);
}

bool ForEachLine(const std::string& path, const std::function<void(const std::string&)>& visit)
{
    if (!EntryExists(path))
        return true;
    std::string content;
    if (!ku::filesystem::file_utility::is_file(path.c_str()) || !ReadWholeFile(path, content))
        return false;
    VisitLines(std::move(content), visit);
    return true;
}
