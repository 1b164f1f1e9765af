#include "sync/sync_connection.h"

#include "base/stringprintf.h"
#include "base/sysdeps.h"
#include "protocol/adb_client.h"
#include "protocol/adb_io.h"

#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void append_header(std::string& records, uint32_t id, uint32_t length)
{
    const syncmsg header{id, length};
    records.append(reinterpret_cast<const char*>(&header), sizeof header);
}

void append_record(std::string& records, uint32_t id, std::string_view payload)
{
    append_header(records, id, payload.size());
    records += payload;
}

bool append_request(std::string& records, uint32_t id, std::string_view path)
{
    if (path.size() > kMaxSyncPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    append_record(records, id, path);
    return true;
}

} // namespace

SyncConnection::SyncConnection(const char* serial) : m_serial(serial ? serial : "")
{
    std::string error;
    m_socket.Reset(adb_connect("sync:", serial ? m_serial.c_str() : nullptr, &error));
    if (!IsValid())
        Error("connect failed: %s", error.c_str());
}

SyncConnection::~SyncConnection()
{
    if (IsValid() && SendQuit())
        ReadOrderlyShutdown(m_socket.Get());
    m_printer.KeepInfoLine();
}

bool SyncConnection::Abandon()
{
    m_socket.Reset();
    return false;
}

bool SyncConnection::Read(void* data, size_t length)
{
    return ReadFdExactly(m_socket.Get(), data, length) || Abandon();
}

bool SyncConnection::SendRequest(int id, const char* path)
{
    std::string request;
    return append_request(request, id, path) && (WriteFdExactly(m_socket.Get(), request) || Abandon());
}

bool SyncConnection::SendQuit()
{
    return SendRequest(kIdQuit, "");
}

bool SyncConnection::SendSmallFile(const char* path_and_mode, const char* lpath, const char* rpath, unsigned mtime,
                                   const char* data, size_t data_length)
{
    std::string records;
    records.reserve(3 * sizeof(syncmsg) + std::strlen(path_and_mode) + data_length);
    if (!append_request(records, kIdSend, path_and_mode))
        return false;
    append_record(records, kIdData, {data, data_length});
    append_header(records, kIdDone, mtime);
    if (!WriteOrDie(lpath, rpath, records.data(), records.size()))
        return false;

    m_expect_done = true;
    RecordBytesTransferred(data_length);
    ReportProgress(rpath, data_length, data_length);
    return true;
}

bool SyncConnection::SendLargeFile(const char* path_and_mode, const char* lpath, const char* rpath, unsigned mtime)
{
    // Opened first, because the request alone costs the device its own copy.
    const UniqueFd file(adb_open(lpath, O_RDONLY));
    struct stat status {};
    if (!file || fstat(file.Get(), &status) != 0)
        return ReportUnreadable(kUnreadableFile, lpath);
    if (!SendRequest(kIdSend, path_and_mode) || !SendChunks(file.Get(), status.st_size, lpath, rpath, mtime))
        return false;

    m_expect_done = true;
    const syncmsg done{kIdDone, mtime};
    return WriteOrDie(lpath, rpath, &done, sizeof done);
}

bool SyncConnection::SendChunks(int file, uint64_t total, const char* lpath, const char* rpath, unsigned mtime)
{
    std::vector<char> record(sizeof(syncmsg) + m_max_chunk);
    for (uint64_t copied = 0;;) {
        const ssize_t count = adb_read(file, &record[sizeof(syncmsg)], m_max_chunk);
        if (count == 0)
            return true;
        if (count < 0) {
            // Only hanging up keeps the device from taking what it has so far for the whole file.
            Error(kUnreadableFile, lpath, errno_text().c_str());
            return Abandon();
        }
        const syncmsg header{kIdData, static_cast<uint32_t>(count)};
        std::memcpy(record.data(), &header, sizeof header);
        if (!WriteOrDie(lpath, rpath, record.data(), sizeof header + count))
            return false;
        RecordBytesTransferred(count);
        copied += count;
        if (ReceivedError(lpath, rpath))
            return EndRefusedFile(lpath, rpath, mtime);
        ReportProgress(rpath, copied, total);
    }
}

// Whatever the device says before a file's end, that file has not arrived.
bool SyncConnection::EndRefusedFile(const char* from, const char* to, unsigned mtime)
{
    syncmsg status{};
    if (Read(&status, sizeof status))
        ReportCopyFailure(from, to, status);
    const syncmsg done{kIdDone, mtime};
    if (IsValid() && !WriteFdExactly(m_socket.Get(), &done, sizeof done))
        Abandon();
    return false;
}

bool SyncConnection::CopyDone(const char* from, const char* to)
{
    syncmsg status{};
    if (!Read(&status, sizeof status))
        return false;
    if (status.id != kIdOkay)
        return ReportCopyFailure(from, to, status);
    if (std::exchange(m_expect_done, false))
        RecordFilesTransferred(1);
    return true;
}

bool SyncConnection::ReportCopyFailure(const char*, const char*, const syncmsg& msg)
{
    if (msg.id != kIdFail || msg.length > m_max_chunk)
        return Abandon();
    std::string reason(msg.length, '\0');
    Read(reason.data(), reason.size());
    return false;
}

bool SyncConnection::ReceivedError(const char*, const char*)
{
    pollfd watched{m_socket.Get(), POLLIN, 0};
    const int ready = adb_poll(&watched, 1, 0);
    if (ready < 0) {
        Error("failed to poll: %s", errno_text().c_str());
        Abandon();
    }
    return ready != 0;
}

bool SyncConnection::WriteOrDie(const char* from, const char* to, const void* data, size_t data_length)
{
    if (WriteFdExactly(m_socket.Get(), data, data_length))
        return true;

    syncmsg status{};
    if (errno != ECONNRESET)
        Error("%zu-byte write failed: %s", data_length, errno_text().c_str());
    else if (!Read(&status, sizeof status))
        Error("failed to copy '%s' to '%s': no response: %s", from, to, errno_text().c_str());
    else if (status.id != kIdFail)
        Error("failed to copy '%s' to '%s': not ID_FAIL: %d", from, to, static_cast<int>(status.id));
    else
        ReportCopyFailure(from, to, status);
    return Abandon();
}

void SyncConnection::Record(uint64_t TransferLedger::*counter, size_t amount)
{
    m_global_ledger.*counter += amount;
    m_current_ledger.*counter += amount;
}

void SyncConnection::SetExpectedTotalBytes(uint64_t bytes)
{
    m_current_ledger.bytes_expected = bytes;
    m_current_ledger.expect_multiple_files = false;
}

void SyncConnection::ComputeExpectedTotalBytes(const std::vector<copyinfo>& file_list)
{
    m_current_ledger.bytes_expected = 0;
    for (const copyinfo& entry : file_list)
        m_current_ledger.bytes_expected += entry.skip ? 0 : entry.size;
    m_current_ledger.expect_multiple_files = true;
}

void SyncConnection::ReportProgress(const std::string& file, uint64_t copied, uint64_t total)
{
    m_current_ledger.ReportProgress(m_printer, file, copied, total);
}

void SyncConnection::ReportTransferRate(const std::string& name, TransferDirection direction)
{
    m_current_ledger.ReportTransferRate(m_printer, name, direction);
}

void SyncConnection::ReportOverallTransferRate(TransferDirection direction)
{
    if (m_global_ledger != m_current_ledger)
        m_global_ledger.ReportTransferRate(m_printer, "", direction);
}

bool SyncConnection::ReportUnreadable(const char* fmt, const std::string& path)
{
    ++m_unreadable;
    return Error(fmt, path.c_str(), errno_text().c_str());
}

void SyncConnection::ReportSpecialFile(const std::string& path, unsigned mode)
{
    Warning("skipping special file '%s' (mode = 0o%o)", path.c_str(), mode);
}

void SyncConnection::PrintV(LinePrinter::LineType type, std::string line, const char* fmt, va_list ap)
{
    bridge::base::StringAppendV(&line, fmt, ap);
    m_printer.Print(std::move(line), type);
}

void SyncConnection::Printf(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    PrintV(LinePrinter::kStatus, "", fmt, ap);
    va_end(ap);
}

void SyncConnection::Println(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    PrintV(LinePrinter::kStatus, "", fmt, ap);
    va_end(ap);
    m_printer.KeepInfoLine();
}

void SyncConnection::Warning(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    PrintV(LinePrinter::kWarning, "adb: warning: ", fmt, ap);
    va_end(ap);
}

bool SyncConnection::Error(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    PrintV(LinePrinter::kError, "adb: error: ", fmt, ap);
    va_end(ap);
    return false;
}
