#include "files/TransferProgress.h"

#include "HostCalls.h"
#include "records/DeviceRecords.h"

InterCallbackParam::InterCallbackParam(const CopyFileParam& job) : Callback(job.Callback), Text("$Copying$")
{
    if (!job.Progress)
        return;
    const ProgressCallbackParam& whole = *job.Progress;
    if (whole.Total != 0)
        Total = whole.Total;
    if (whole.Current != 0)
        Current = whole.Current;
    if (!whole.Text.empty())
        Text = whole.Text;
    // Only a job with a sink has a text here. A backup's has none, and carries the host's opaque value.
    if (Callback && whole.Argument && *whole.Argument != '\0')
        Argument = whole.Argument;
    BytesTotal = whole.BytesTotal;
    BytesBefore = whole.BytesBefore;
}

void InterFileTransferCallback(NetCore_State, unsigned long, unsigned long done, unsigned long, void* param)
{
    const auto& transfer = *static_cast<const InterCallbackParam*>(param);
    ReportProgress(transfer.Callback, transfer.Total, transfer.Current, transfer.Argument, transfer.BytesTotal,
                   static_cast<float>(done) + transfer.BytesBefore);
}
