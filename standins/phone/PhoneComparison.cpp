#include "PhoneComparison.h"

#include "PhoneFiles.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace phone {
namespace {

constexpr std::pair<Personal, const char*> kLists[] = {
    {Personal::Contacts, "contacts"},
    {Personal::Messages, "messages"},
    {Personal::Calls, "calls"},
    {Personal::Bookmarks, "bookmarks"},
};

constexpr std::pair<Kind, const char*> kFiles[] = {
    {Kind::Photo, "photos"},       {Kind::Video, "videos"},     {Kind::Music, "songs"},
    {Kind::Ringtone, "ringtones"}, {Kind::App, "applications"},
};

/// Leaves out the ids, which each phone chooses for itself, and the members that say no more than a missing one.
Json::Value Essence(Json::Value value)
{
    for (Json::Value& part : value)
        part = Essence(std::move(part));
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            const Json::Value& member = value[name];
            if (name == "ID" || member.empty() || member == 0 || (member.isString() && member.asString().empty()))
                value.removeMember(name);
        }
    }
    return value;
}

Comparison CompareLists(const char* what, const Storage& first, const Storage& second, Personal list)
{
    const auto sorted = [&](const Storage& storage) {
        std::vector<std::string> items;
        for (const Json::Value& item : Essence(Parse(storage.Read(list))))
            items.push_back(Print(item));
        std::sort(items.begin(), items.end());
        return items;
    };
    const auto ours = sorted(first);
    const auto theirs = sorted(second);
    return {what, ours.size(), theirs.size(), ours == theirs};
}

std::vector<std::string> FilesOf(const Storage& storage, Kind kind)
{
    std::vector<std::string> files;
    if (kind == Kind::App) {
        for (const Json::Value& app : storage.Apps()) {
            if (app["AppType"] == kUserApp && app["PackageName"] != kManager.package &&
                app["PackageName"] != kTransfer.package)
                files.push_back(storage.Local(app["APPPath"].asString()));
        }
    } else {
        for (const Json::Value& item : storage.Media(kind))
            files.push_back(storage.Local(item["Path"].asString()));
    }
    return files;
}

Comparison CompareFiles(const char* what, const Storage& first, const Storage& second, Kind kind)
{
    // Sorted by a hash of their content, equal files line up without all being in memory at once.
    const auto sorted = [&](const Storage& storage) {
        std::vector<std::pair<std::size_t, std::string>> files;
        for (const std::string& file : FilesOf(storage, kind))
            files.emplace_back(std::hash<std::string>()(Load(file)), file);
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto ours = sorted(first);
    const auto theirs = sorted(second);
    const auto sameBytes = [](const auto& a, const auto& b) { return Load(a.second) == Load(b.second); };
    return {what, ours.size(), theirs.size(),
            std::equal(ours.begin(), ours.end(), theirs.begin(), theirs.end(), sameBytes)};
}

} // namespace

std::vector<Comparison> Compare(const Storage& first, const Storage& second)
{
    std::vector<Comparison> comparisons;
    for (const auto& [list, what] : kLists)
        comparisons.push_back(CompareLists(what, first, second, list));
    for (const auto& [kind, what] : kFiles)
        comparisons.push_back(CompareFiles(what, first, second, kind));
    return comparisons;
}

} // namespace phone
