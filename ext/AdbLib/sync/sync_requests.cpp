#include "sync/sync_requests.h"

#include "base/file.h"
#include "base/stringprintf.h"
#include "base/sysdeps.h"
#include "sync/incoming_file.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr char kCannotWrite[] = "cannot write '%s': %s";

/// Reads a whole file, but no more than `limit` bytes of it.
bool read_up_to(const char* path, size_t limit, std::string* content)
{
    const UniqueFd file(adb_open(path, O_RDONLY));
    if (!file)
        return false;
    char piece[BUFSIZ];
    ssize_t count = 0;
    while (content->size() < limit && (count = adb_read(file.Get(), piece, sizeof piece)) > 0)
        content->append(piece, count);
    return count >= 0;
}

bool send_link(SyncConnection& sc, const char* path_and_mode, const char* lpath, const char* rpath, unsigned mtime)
{
    std::string target;
    if (!bridge::base::Readlink(lpath, &target))
        return sc.ReportUnreadable("readlink '%s' failed: %s", lpath);
    return sc.SendSmallFile(path_and_mode, lpath, rpath, mtime, target.c_str(), target.size() + 1);
}

bool send_file(SyncConnection& sc, const char* path_and_mode, const char* lpath, const char* rpath, unsigned mtime)
{
    struct stat status {};
    if (stat(lpath, &status) != 0)
        return sc.ReportUnreadable("failed to stat local file '%s': %s", lpath);

    // A device, a file of the kernel's or one that is growing can hold far more than its size says.
    if (S_ISREG(status.st_mode) && static_cast<size_t>(status.st_size) < sc.MaxChunk()) {
        std::string content;
        if (!read_up_to(lpath, sc.MaxChunk(), &content))
            return sc.ReportUnreadable(kUnreadableFile, lpath);
        if (content.size() < sc.MaxChunk())
            return sc.SendSmallFile(path_and_mode, lpath, rpath, mtime, content.data(), content.size());
    }
    return sc.SendLargeFile(path_and_mode, lpath, rpath, mtime);
}

bool receive_chunks(SyncConnection& sc, IncomingFile& file, const char* rpath, const char* lpath,
                    const std::string& shown_name, uint64_t total)
{
    std::vector<char> buffer(sc.MaxChunk() + sizeof(syncmsg));
    syncmsg header{};
    if (!sc.Read(&header, sizeof header))
        return false;
    for (uint64_t copied = 0; header.id == kIdData;) {
        const uint32_t count = header.length;
        if (count > sc.MaxChunk()) {
            sc.Error("msg.data.size too large: %u (max %zu)", count, sc.MaxChunk());
            return sc.Abandon();
        }
        // Another header always follows, so one read fetches both.
        if (!sc.Read(buffer.data(), count + sizeof header))
            return false;
        std::memcpy(&header, &buffer[count], sizeof header);
        if (!file.Write(buffer.data(), count)) {
            sc.Error(kCannotWrite, lpath, errno_text().c_str());
            return sc.Abandon();
        }
        sc.RecordBytesTransferred(count);
        copied += count;
        sc.ReportProgress(shown_name, copied, total);
    }
    return header.id == kIdDone || sc.ReportCopyFailure(rpath, lpath, header);
}

} // namespace

bool sync_stat(SyncConnection& sc, const char* path, unsigned* time, unsigned* mode, unsigned* size)
{
    return sc.SendRequest(kIdStat, path) && sync_finish_stat(sc, time, mode, size);
}

bool sync_finish_stat(SyncConnection& sc, unsigned* time, unsigned* mode, unsigned* size)
{
    StatReply reply{};
    if (!sc.Read(&reply, sizeof reply) || reply.id != kIdStat)
        return sc.Abandon();
    if (time)
        *time = reply.time;
    if (mode)
        *mode = reply.mode;
    if (size)
        *size = reply.size;
    return true;
}

bool sync_ls(SyncConnection& sc, const char* path, const ListCallback& callback)
{
    if (!sc.SendRequest(kIdList, path))
        return false;
    ListEntry entry{};
    while (sc.Read(&entry, sizeof entry) && entry.id == kIdDent && entry.name_length <= kMaxSyncName) {
        std::string name(entry.name_length, '\0');
        if (!sc.Read(name.data(), name.size()))
            return false;
        callback(entry.mode, entry.size, entry.time, name);
    }
    return (sc.IsValid() && entry.id == kIdDone) || sc.Abandon();
}

bool sync_send(SyncConnection& sc, const char* lpath, const char* rpath, unsigned mtime, int mode)
{
    const std::string path_and_mode = bridge::base::StringPrintf("%s,%d", rpath, mode);
    const auto send = S_ISLNK(mode) ? send_link : send_file;
    return send(sc, path_and_mode.c_str(), lpath, rpath, mtime) && sc.CopyDone(lpath, rpath);
}

bool sync_recv(SyncConnection& sc, const char* rpath, const char* lpath, const char* name)
{
    unsigned size = 0;
    if (!sync_stat(sc, rpath, nullptr, nullptr, &size))
        return false;

    // Created before the device starts to send, so that a failure here leaves the connection fit for the next file.
    IncomingFile file(lpath);
    if (!file.IsOpen())
        return sc.Error("cannot create '%s': %s", lpath, errno_text().c_str());
    if (!sc.SendRequest(kIdRecv, rpath) || !receive_chunks(sc, file, rpath, lpath, name ? name : rpath, size))
        return false;
    if (!file.Commit())
        return sc.Error(kCannotWrite, lpath, errno_text().c_str());
    sc.RecordFilesTransferred(1);
    return true;
}
