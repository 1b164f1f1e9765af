#include "backup/ListText.h"

#include "Companion.h"
#include "files/PendingFile.h"
#include "filesystem/FileContent.h"
#include "filesystem/file_utility.h"
#include "json/JsonText.h"

namespace {

bool IsArray(const std::string& text)
{
    bool hasElements = false;
    if (!json::parseElements(text, [&](const Json::Value&) { hasElements = true; }))
        return false;
    Json::Value root;
    return hasElements || (json::parse(text, root) && root.isArray());
}

} // namespace

XErrorcode CheckList(const std::string& text)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos || IsArray(text))
        return XErrorcode_Success;
    return text == kReplyUnauthorized ? XErrorcode_Unauthorized : XErrorcode_Failure;
}

bool ForEachLine(const std::string& path, const std::function<void(const std::string&)>& visit)
{
    if (!EntryExists(path))
        return true;
    std::string content;
    if (!ku::filesystem::file_utility::is_file(path.c_str()) || !ReadWholeFile(path, content))
        return false;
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
    return true;
}
