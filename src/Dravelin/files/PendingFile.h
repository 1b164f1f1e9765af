#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

/// A local file that is being written. What is not committed is removed again, and a file that was at the destination
/// before stays as it is until its successor is complete.
class PendingFile {
public:
    /// Where a file grows that replaces none. Even a crash leaves no part of a Hidden one under its own name.
    enum class Growth {
        InPlace,
        Hidden,
    };

    /// Creates nothing yet.
    PendingFile(const std::string& destination, Growth growth);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    /// Where the content is to be written.
    const std::string& Path() const { return m_path; }

    /// False unless all of `content` was written.
    bool Write(std::string_view content) const;

    bool Commit();

    /// True for the file name under which a file grows beside its destination. A crash may leave one behind.
    static bool IsPendingName(std::string_view name);

private:
    std::string m_destination;
    std::string m_path;
    std::optional<mode_t> m_replacedMode; ///< The permissions of the file that is being replaced.
    bool m_removeAtEnd = true;
};

/// True also for a folder, and for a link that leads nowhere.
bool EntryExists(const std::string& path);
