#include "sync/file_sync_client.h"

#include "base/adb_utils.h"
#include "base/sysdeps.h"
#include "sync/folder_transfer.h"
#include "sync/incoming_file.h"
#include "sync/sync_requests.h"

#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr char kNotADirectory[] = "target '%s' is not a directory";

/// The last argument of a push or a pull.
struct Destination {
    std::string path;
    unsigned mode; ///< 0 if it does not exist.

    bool IsFolder() const { return S_ISDIR(mode); }
    bool IsOtherThanFolder() const { return mode != 0 && !IsFolder(); }
};

enum class Outcome {
    Copied,
    Failed,
    Aborted ///< The remaining sources are not tried.
};

Outcome outcome_of(bool copied)
{
    return copied ? Outcome::Copied : Outcome::Failed;
}

bool can_take(SyncConnection& sc, const Destination& dst, size_t source_count)
{
    if (!dst.IsFolder() && source_count > 1)
        return sc.Error(kNotADirectory, dst.path.c_str());
    if (dst.IsOtherThanFolder() && !dst.path.empty() && adb_is_separator(dst.path.back()))
        return sc.Error("failed to access '%s': Not a directory", dst.path.c_str());
    return true;
}

/// Runs `copy` for each source and prints the totals.
template <class Copy>
bool copy_each(SyncConnection& sc, const std::vector<const char*>& srcs, const Destination& dst,
               TransferDirection direction, Copy copy)
{
    if (!can_take(sc, dst, srcs.size()))
        return false;
    bool all_copied = true;
    for (const char* src : srcs) {
        const Outcome outcome = copy(src);
        if (outcome == Outcome::Aborted)
            return false;
        all_copied = all_copied && outcome == Outcome::Copied;
    }
    sc.ReportOverallTransferRate(direction);
    return all_copied;
}

std::string place_in(const Destination& dst, const char* src)
{
    return dst.IsFolder() ? with_trailing_separator(dst.path) + adb_basename(src) : dst.path;
}

Outcome refuse_folder(SyncConnection& sc, const Destination& dst)
{
    sc.Error(kNotADirectory, dst.path.c_str());
    return Outcome::Aborted;
}

Outcome push_source(SyncConnection& sc, const char* src, const Destination& dst)
{
    struct stat status {};
    if (stat(src, &status) != 0)
        return outcome_of(sc.ReportUnreadable("cannot stat '%s': %s", src));
    if (S_ISDIR(status.st_mode)) {
        if (dst.IsOtherThanFolder())
            return refuse_folder(sc, dst);
        return outcome_of(copy_local_dir_remote(sc, src, place_in(dst, src), false, false));
    }
    if (!should_push_file(status.st_mode)) {
        sc.ReportSpecialFile(src, status.st_mode);
        return Outcome::Copied;
    }

    sc.NewTransfer();
    sc.SetExpectedTotalBytes(status.st_size);
    const bool sent = sync_send(sc, src, place_in(dst, src).c_str(), status.st_mtime, status.st_mode);
    sc.ReportTransferRate(src, TransferDirection::Push);
    return outcome_of(sent);
}

Outcome pull_source(SyncConnection& sc, const char* src, const Destination& dst, bool copy_attrs, const char* name)
{
    unsigned time = 0;
    unsigned mode = 0;
    unsigned size = 0;
    if (!sync_stat(sc, src, &time, &mode, &size)) {
        sc.Error("failed to stat remote object '%s'", src);
        return Outcome::Aborted;
    }
    if (mode == 0)
        return outcome_of(sc.Error("remote object '%s' does not exist", src));
    if (S_ISDIR(mode) || (S_ISLNK(mode) && remote_symlink_isdir(sc, src))) {
        if (dst.IsOtherThanFolder())
            return refuse_folder(sc, dst);
        return outcome_of(copy_remote_dir_local(sc, src, place_in(dst, src), copy_attrs));
    }
    if (!should_pull_file(mode)) {
        sc.ReportSpecialFile(src, mode);
        return Outcome::Copied;
    }

    const std::string lpath = dst.IsFolder() ? dst.path + '/' + adb_basename(src) : dst.path;
    sc.NewTransfer();
    sc.SetExpectedTotalBytes(size);
    if (!sync_recv(sc, src, lpath.c_str(), name) || (copy_attrs && set_time_and_mode(lpath, time, mode) != 0))
        return Outcome::Failed;
    sc.ReportTransferRate(src, TransferDirection::Pull);
    return Outcome::Copied;
}

/// A single source may go to a new name in a folder that exists.
std::optional<Destination> examine_local(SyncConnection& sc, const char* dst, size_t source_count)
{
    struct stat status {};
    if (stat(dst, &status) == 0)
        return Destination{dst, status.st_mode};
    if (errno != ENOENT || source_count != 1)
        sc.Error("failed to access '%s': %s", dst, errno_text().c_str());
    else if (stat(adb_dirname(dst).c_str(), &status) != 0)
        sc.Error("cannot create file/directory '%s': %s", dst, errno_text().c_str());
    else
        return Destination{dst, 0};
    return std::nullopt;
}

} // namespace

bool do_sync_push(const std::vector<const char*>& srcs, const char* dst, const char* serial)
{
    SyncConnection sc(serial);
    Destination destination{dst, 0};
    if (!sc.IsValid() || !sync_stat(sc, dst, nullptr, &destination.mode, nullptr))
        return false;
    return copy_each(sc, srcs, destination, TransferDirection::Push,
                     [&](const char* src) { return push_source(sc, src, destination); });
}

bool do_sync_pull(const std::vector<const char*>& srcs, const char* dst, bool copy_attrs, const char* serial,
                  const char* name)
{
    SyncConnection sc(serial);
    if (!sc.IsValid())
        return false;
    const std::optional<Destination> destination = examine_local(sc, dst, srcs.size());
    return destination && copy_each(sc, srcs, *destination, TransferDirection::Pull, [&](const char* src) {
               return pull_source(sc, src, *destination, copy_attrs, name);
           });
}

bool do_sync_sync(const std::string& lpath, const std::string& rpath, bool list_only, const char* serial)
{
    SyncConnection sc(serial);
    if (!sc.IsValid())
        return false;
    const bool copied = copy_local_dir_remote(sc, lpath, rpath, true, list_only);
    if (!list_only)
        sc.ReportOverallTransferRate(TransferDirection::Push);
    return copied;
}

bool do_sync_ls(const char* path, const char* serial)
{
    SyncConnection sc(serial);
    return sc.IsValid() && sync_ls(sc, path, [](unsigned mode, unsigned size, unsigned time, const std::string& name) {
               std::printf("%08x %08x %08x %s\n", mode, size, time, name.c_str());
           });
}
