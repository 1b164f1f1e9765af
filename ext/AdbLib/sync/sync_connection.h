#pragma once

#include "UniqueFd.h"
#include "base/line_printer.h"
#include "sync/copyinfo.h"
#include "sync/sync_protocol.h"
#include "sync/transfer_ledger.h"

#include <cstdarg>
#include <string>
#include <vector>

/// One connection to a device's file-sync service, with its counters and its lines on standard output. For one thread.
class SyncConnection {
public:
    /// Prints an error line if it cannot connect. `serial` may be null.
    explicit SyncConnection(const char* serial);
    SyncConnection(const SyncConnection&) = delete;
    SyncConnection& operator=(const SyncConnection&) = delete;
    ~SyncConnection();

    bool IsValid() const { return static_cast<bool>(m_socket); }
    size_t MaxChunk() const { return m_max_chunk; }

    /// Hangs up, so that all further requests fail. For a failure in the middle of a record or a file, after which
    /// either side could take a file's bytes for a request or a reply. Always false.
    bool Abandon();

    /// Reads exactly `length` bytes, or abandons the connection.
    bool Read(void* data, size_t length);

    /// A path over kMaxSyncPath is not sent (ENAMETOOLONG).
    bool SendRequest(int id, const char* path);
    bool SendQuit();

    /// Both send one file. If that succeeds, CopyDone() tells what the device made of it.
    bool SendSmallFile(const char* path_and_mode, const char* lpath, const char* rpath, unsigned mtime,
                       const char* data, size_t data_length);
    bool SendLargeFile(const char* path_and_mode, const char* lpath, const char* rpath, unsigned mtime);
    bool CopyDone(const char* from, const char* to);

    /// Skips the reason that follows the status `msg`. Always false.
    bool ReportCopyFailure(const char* from, const char* to, const syncmsg& msg);

    /// Whether the device has answered although the file is not complete. Does not wait.
    bool ReceivedError(const char* from, const char* to);

    /// Writes all of `data`, or prints why it cannot and abandons the connection.
    bool WriteOrDie(const char* from, const char* to, const void* data, size_t data_length);

    void NewTransfer() { m_current_ledger.Reset(); }
    void RecordBytesTransferred(size_t bytes) { Record(&TransferLedger::bytes_transferred, bytes); }
    void RecordFilesTransferred(size_t files) { Record(&TransferLedger::files_transferred, files); }
    void RecordFilesSkipped(size_t files) { Record(&TransferLedger::files_skipped, files); }
    void SetExpectedTotalBytes(uint64_t bytes);
    void ComputeExpectedTotalBytes(const std::vector<copyinfo>& file_list);

    void ReportProgress(const std::string& file, uint64_t copied, uint64_t total);
    void ReportTransferRate(const std::string& name, TransferDirection direction);

    /// Prints nothing if it would only repeat the last transfer's summary.
    void ReportOverallTransferRate(TransferDirection direction);

    /// Prints an error line from `fmt`, which takes `path` and the text for errno, and counts it. Always false.
    bool ReportUnreadable(const char* fmt, const std::string& path);
    size_t UnreadableCount() const { return m_unreadable; }

    void ReportSpecialFile(const std::string& path, unsigned mode);

    /// A status line, which a terminal lets the next line overwrite. The other three print standing lines.
    [[gnu::format(printf, 2, 3)]] void Printf(const char* fmt, ...);
    [[gnu::format(printf, 2, 3)]] void Println(const char* fmt, ...);
    [[gnu::format(printf, 2, 3)]] void Warning(const char* fmt, ...);

    /// Always false, for a caller that gives up.
    [[gnu::format(printf, 2, 3)]] bool Error(const char* fmt, ...);

private:
    bool SendChunks(int file, uint64_t total, const char* lpath, const char* rpath, unsigned mtime);
    bool EndRefusedFile(const char* from, const char* to, unsigned mtime);
    void Record(uint64_t TransferLedger::*counter, size_t amount);
    [[gnu::format(printf, 4, 0)]] void PrintV(LinePrinter::LineType type, std::string line, const char* fmt,
                                              va_list ap);

    UniqueFd m_socket;
    size_t m_max_chunk = kMaxSyncChunk;
    std::string m_serial;
    bool m_expect_done = false;
    TransferLedger m_global_ledger;
    TransferLedger m_current_ledger;
    LinePrinter m_printer;
    size_t m_unreadable = 0;
};

/// The error line for a local file that cannot be opened or read.
constexpr char kUnreadableFile[] = "failed to read all of '%s': %s";
