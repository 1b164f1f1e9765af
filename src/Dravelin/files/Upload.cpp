#include "files/Upload.h"

#include "files/MediaRecord.h"
#include "files/StepResults.h"
#include "filesystem/file_utility.h"

#include <numeric>
#include <vector>

namespace {

std::vector<std::int64_t> LocalSizes(const RecordList<CommonPathParam>& entries)
{
    std::vector<std::int64_t> sizes;
    for (const auto& entry : entries)
        sizes.push_back(ku::filesystem::file_utility::get_filesize(entry->Path.c_str()));
    return sizes;
}

} // namespace

XErrorcode UploadAll(CAndroidFileSystem files, const CopyFileParam& model, const RecordList<CommonPathParam>& entries,
                     RecordList<Korvex_MediaBase>* arrived)
{
    const std::vector<std::int64_t> sizes = LocalSizes(entries);
    ProgressCallbackParam whole;
    whole.Total = static_cast<int>(entries.size());
    whole.BytesTotal = static_cast<float>(std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0}));

    StepResults results;
    for (const auto& entry : entries) {
        const std::int64_t size = sizes[whole.Current++];
        whole.Argument = entry->Param;
        auto job = boost::make_shared<CopyFileParam>(model);
        job->SrcPath = entry->Path;
        job->DestPath = entry->ID;
        job->Progress = &whole;
        if (arrived)
            WithNewRecord(job->MediaFileType, [&](auto record) { job->Result = record; });

        const XErrorcode result = files.CopyFileToDevice(job);
        if (results.Add(result) && arrived)
            arrived->push_back(job->Result);
        if (result == XErrorcode_Unauthorized || result == XErrorcode_Failure)
            break;
        whole.BytesBefore += static_cast<float>(size);
    }
    return results.LastOrFirstFailure();
}
