#pragma once

#include "files/AndroidFileSystem.h"
#include "files/StepResults.h"
#include "records/DeviceRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

/// One job of copying files from the phone to the desktop, for the host or for a backup.
class LocalCopy {
public:
    /// The local path for an entry's "ID". Asked just before that file is fetched, when the earlier ones are in place.
    using Placement = std::function<std::string(const std::string& id)>;

    LocalCopy(CAndroidFileSystem files, int* cancel, boost::shared_ptr<IProgressCallback> progress)
        : m_files(files), m_cancel(cancel), m_progress(std::move(progress))
    {}

    /// Copies the phone "Path" of each entry, and adds each copy's result to `results`. False if cancelled.
    bool Run(const RecordList<CommonPathParam>& entries, const Placement& place, PendingFile::Growth growth,
             StepResults& results);

private:
    /// False if cancelled.
    bool AskSizes(const RecordList<CommonPathParam>& entries);

    CAndroidFileSystem m_files;
    int* m_cancel;
    boost::shared_ptr<IProgressCallback> m_progress;
    std::unordered_map<std::string, std::uint64_t> m_sizes; ///< By phone path.
    std::uint64_t m_totalSize = 0;
};
