#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class LinePrinter;

enum class TransferDirection {
    Push,
    Pull
};

/// The counters of one transfer, or of all those of a connection, and the lines that tell of them.
struct TransferLedger {
    /// Starts the clock and the counters anew.
    void Reset();

    /// Compares what has been done: neither the time nor what is expected.
    bool operator==(const TransferLedger& other) const;
    bool operator!=(const TransferLedger& other) const { return !(*this == other); }

    /// Begins with a blank; empty if no bytes were transferred.
    std::string TransferRate() const;

    /// A status line for `file`, of whose `total` bytes `copied` are done.
    void ReportProgress(LinePrinter& printer, const std::string& file, uint64_t copied, uint64_t total) const;

    /// The summary, as a standing line. `name` may be empty.
    void ReportTransferRate(LinePrinter& printer, const std::string& name, TransferDirection direction) const;

    std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();
    uint64_t files_transferred = 0;
    uint64_t files_skipped = 0;
    uint64_t bytes_transferred = 0;
    uint64_t bytes_expected = 0;
    bool expect_multiple_files = false;
};
