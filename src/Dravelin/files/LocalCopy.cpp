#include "files/LocalCopy.h"

#include "HostCalls.h"

#include <boost/make_shared.hpp>

namespace {

/// Asking for the sizes of more files than this takes long enough to need reports of its own.
constexpr int kQuietSizeRequests = 500;

} // namespace

bool LocalCopy::Run(const RecordList<CommonPathParam>& entries, const Placement& place, PendingFile::Growth growth,
                    StepResults& results)
{
    Log("CopyFileToLocal begin");
    if (!AskSizes(entries))
        return false;

    ProgressCallbackParam whole;
    whole.Total = static_cast<int>(entries.size());
    whole.BytesTotal = static_cast<float>(m_totalSize);
    auto job = boost::make_shared<CopyFileParam>();
    job->Cancel = m_cancel;
    job->Callback = m_progress;
    job->Progress = &whole;

    for (const auto& entry : entries) {
        ++whole.Current;
        whole.Argument = entry->Param;
        job->SrcPath = entry->Path;
        job->DestPath = place(entry->ID);
        const std::uint64_t size = m_sizes[entry->Path];
        const XErrorcode result = m_files.CopyFileToComputer(job, size, growth);
        if (!results.Add(result))
            Log("android device CopyFileToComputer errorcode:" + std::to_string(result));
        if (IsCancelled(m_cancel))
            return false;
        whole.BytesBefore += static_cast<float>(size);
    }
    Log("CopyFileToLocal end");
    return true;
}

bool LocalCopy::AskSizes(const RecordList<CommonPathParam>& entries)
{
    const int count = static_cast<int>(entries.size());
    int asked = 0;
    for (const auto& entry : entries) {
        if (IsCancelled(m_cancel))
            return false;
        Korvex_FileInfo info;
        m_files.GetFileInfo(entry->Path, info); // A file of unknown size is copied all the same.
        m_sizes[entry->Path] = info.Size;
        m_totalSize += info.Size;
        if (++asked > kQuietSizeRequests)
            ReportProgress(m_progress, count, asked, entry->Param, static_cast<float>(count),
                           static_cast<float>(asked));
    }
    return !IsCancelled(m_cancel);
}
