#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

/// The file name that a media item should have in a backup: its shown name, cleaned; if nothing usable is left of that,
/// the name that it has on the phone; else "unnamed".
std::string MediaFileName(const std::string& showName, const std::string& phonePath);

/// Finds each item of one album folder a path of its own.
class AlbumPaths {
public:
    explicit AlbumPaths(const std::string& folder) : m_prefix(folder + '/') {}

    /// The path of "a.jpg", or else of the first of "a (1).jpg", "a (2).jpg" and so on, that neither exists nor was
    /// claimed before. The file system has the last word, as some take two spellings for the same name.
    std::string Claim(const std::string& name);

private:
    bool TryToClaim(const std::string& name);

    std::string m_prefix;
    std::unordered_set<std::string> m_tried;
    /// Where the search for a free number left off, so that many items of one name cost no more than as many names.
    std::unordered_map<std::string, int> m_lastNumber;
};
