#include "sync/transfer_ledger.h"

#include "base/line_printer.h"
#include "base/stringprintf.h"

#include <cinttypes>

using bridge::base::StringPrintf;

namespace {

constexpr double kBytesPerMegabyte = 1024 * 1024;

/// Empty where `done` is no share of `total`, as with a file that is longer than it claimed to be.
std::string percentage(uint64_t done, uint64_t total)
{
    return total == 0 || done > total ? "" : std::to_string(done * 100 / total) + '%';
}

std::string count_files(uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

} // namespace

void TransferLedger::Reset()
{
    start_time = std::chrono::steady_clock::now();
    files_transferred = files_skipped = bytes_transferred = bytes_expected = 0;
}

bool TransferLedger::operator==(const TransferLedger& other) const
{
    return files_transferred == other.files_transferred && files_skipped == other.files_skipped &&
           bytes_transferred == other.bytes_transferred;
}

std::string TransferLedger::TransferRate() const
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    if (bytes_transferred == 0 || seconds == 0)
        return "";
    return StringPrintf(" %.1f MB/s (%" PRIu64 " bytes in %.3fs)", bytes_transferred / seconds / kBytesPerMegabyte,
                        bytes_transferred, seconds);
}

void TransferLedger::ReportProgress(LinePrinter& printer, const std::string& file, uint64_t copied,
                                    uint64_t total) const
{
    const std::string overall = percentage(bytes_transferred, bytes_expected);
    const std::string of_file = percentage(copied, total);
    std::string line = StringPrintf("[%4s] %s", overall.empty() ? "?" : overall.c_str(), file.c_str());
    if (of_file.empty())
        line += ": " + std::to_string(copied) + "/?";
    else if (expect_multiple_files)
        line += ": " + of_file;
    printer.Print(std::move(line), LinePrinter::kStatus);
}

void TransferLedger::ReportTransferRate(LinePrinter& printer, const std::string& name,
                                        TransferDirection direction) const
{
    std::string line = name.empty() ? "" : name + ": ";
    line += count_files(files_transferred) + (direction == TransferDirection::Push ? " pushed." : " pulled.");
    if (files_skipped > 0)
        line += ' ' + count_files(files_skipped) + " skipped.";
    printer.Print(line + TransferRate(), LinePrinter::kStatus);
    printer.KeepInfoLine();
}
