#include "sync/folder_transfer.h"

#include "base/adb_utils.h"
#include "base/sysdeps.h"
#include "filesystem/FolderReader.h"
#include "sync/incoming_file.h"
#include "sync/sync_requests.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace {

using FileList = std::vector<copyinfo>;

// Few enough that the replies always fit into the socket's buffers. Otherwise the device would wait for us to read
// while we wait for it to.
constexpr size_t kStatsInFlight = 1024;

// A device resolves at most 40 links in one path, and the path to the pulled folder may hold a few itself (/sdcard
// does on a phone). Deeper, the device could not even tell whether a link leads to a folder.
constexpr int kMostNestedLinks = 32;

bool IsDotOrDotDot(const std::string& name)
{
    return name == "." || name == "..";
}

bool is_plain_name(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

copyinfo folder_itself(const std::string& lpath, const std::string& rpath)
{
    return {adb_dirname(lpath), adb_dirname(rpath), adb_basename(lpath), S_IFDIR};
}

void record_skipped(SyncConnection& sc, const FileList& file_list)
{
    sc.RecordFilesSkipped(std::count_if(file_list.begin(), file_list.end(), [](auto& entry) { return entry.skip; }));
}

/// Nothing, with errno set, unless the whole folder could be read.
std::optional<std::vector<std::string>> local_names(const std::string& lpath)
{
    FolderReader folder(AT_FDCWD, lpath.c_str());
    std::vector<std::string> names;
    while (const char* name = folder.Next())
        names.emplace_back(name);
    return folder.Failed() ? std::nullopt : std::optional(std::move(names));
}

bool local_build_list(SyncConnection& sc, FileList* file_list, const std::string& lpath, const std::string& rpath)
{
    const auto names = local_names(lpath);
    if (!names)
        return false;
    if (names->empty())
        file_list->emplace_back(folder_itself(lpath, rpath)).skip = true;

    FileList folders;
    for (const std::string& name : *names) {
        const std::string path = lpath + name;
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            sc.ReportUnreadable("cannot stat '%s': %s", path);
        } else if (S_ISDIR(status.st_mode)) {
            folders.emplace_back(lpath, rpath, name, status.st_mode);
        } else {
            copyinfo& entry = file_list->emplace_back(lpath, rpath, name, status.st_mode);
            entry.time = status.st_mtime;
            entry.size = status.st_size;
            entry.skip = !should_push_file(status.st_mode);
        }
    }
    for (const copyinfo& folder : folders) {
        if (!local_build_list(sc, file_list, folder.lpath, folder.rpath))
            sc.ReportUnreadable("cannot read directory '%s': %s", folder.lpath);
    }
    return true;
}

bool is_up_to_date(const copyinfo& local, unsigned time, unsigned mode, unsigned size)
{
    // A link's time on the device may be that of its creation.
    const unsigned common = mode & local.mode;
    return size == local.size && ((S_ISREG(common) && time == local.time) || (S_ISLNK(common) && time >= local.time));
}

bool skip_up_to_date(SyncConnection& sc, FileList& file_list)
{
    size_t asked = 0;
    for (size_t answered = 0; answered < file_list.size(); ++answered) {
        for (; asked < std::min(file_list.size(), answered + kStatsInFlight); ++asked) {
            if (!sc.SendRequest(kIdStat, file_list[asked].rpath.c_str()))
                return sc.Abandon();
        }
        unsigned time = 0;
        unsigned mode = 0;
        unsigned size = 0;
        if (!sync_finish_stat(sc, &time, &mode, &size))
            return false;
        if (is_up_to_date(file_list[answered], time, mode, size))
            file_list[answered].skip = true;
    }
    return true;
}

/// False if the walk has to stop, which a file that cannot be read is no reason to.
bool push_entry(SyncConnection& sc, const copyinfo& entry)
{
    const size_t unreadable = sc.UnreadableCount();
    return sync_send(sc, entry.lpath.c_str(), entry.rpath.c_str(), entry.time, entry.mode) ||
           sc.UnreadableCount() != unreadable;
}

/// The entries of one folder of the device, by kind.
struct RemoteFolder {
    FileList files;
    FileList links;
    FileList folders;
};

bool list_remote_folder(SyncConnection& sc, const std::string& rpath, const std::string& lpath, RemoteFolder* listed)
{
    bool names_are_plain = true;
    const auto add = [&](unsigned mode, unsigned size, unsigned time, const std::string& name) {
        names_are_plain = names_are_plain && is_plain_name(name);
        if (!names_are_plain || IsDotOrDotDot(name))
            return;
        copyinfo entry(lpath, rpath, name, mode);
        if (S_ISDIR(mode) || S_ISLNK(mode))
            return (S_ISDIR(mode) ? listed->folders : listed->links).push_back(std::move(entry));
        entry.time = time;
        entry.size = size;
        entry.skip = !should_pull_file(mode);
        if (entry.skip)
            sc.ReportSpecialFile(entry.rpath, mode);
        listed->files.push_back(std::move(entry));
    };
    // Any other name could lead out of the destination.
    return sync_ls(sc, rpath.c_str(), add) &&
           (names_are_plain || sc.Error("invalid entry name in remote directory '%s'", rpath.c_str()));
}

/// Appends the folder `rpath` and all below it, following links to folders. A device's listing tells one link from
/// another by its path alone, so links that loop cannot be told from a deep tree. The walk therefore takes all its
/// links for the one link that a desktop walk passes at most kMostPassesOfOneLink times, and enters them at most
/// kMostNestedLinks deep. Each further link to a folder gets an error line, counts as unreadable and is not entered;
/// the rest of the walk goes on. `links_above` is the number of links from the start of the walk to `rpath`. False if
/// a folder cannot be listed.
bool remote_build_list(SyncConnection& sc, FileList* file_list, const std::string& rpath, const std::string& lpath,
                       int* links_entered, int links_above)
{
    file_list->push_back(folder_itself(lpath, rpath));
    RemoteFolder listed;
    if (!list_remote_folder(sc, rpath, lpath, &listed))
        return false;
    std::move(listed.files.begin(), listed.files.end(), std::back_inserter(*file_list));
    for (copyinfo& link : listed.links) {
        if (!remote_symlink_isdir(sc, link.rpath)) {
            file_list->push_back(std::move(link));
        } else if (links_above < kMostNestedLinks && ++*links_entered <= kMostPassesOfOneLink) {
            listed.folders.push_back(std::move(link));
        } else {
            errno = ELOOP;
            sc.ReportUnreadable("cannot follow link '%s': %s", link.rpath);
        }
    }
    return std::all_of(listed.folders.rbegin(), listed.folders.rend(), [&](const copyinfo& folder) {
        const int links = links_above + (S_ISLNK(folder.mode) ? 1 : 0);
        return remote_build_list(sc, file_list, folder.rpath, folder.lpath, links_entered, links);
    });
}

bool pull_entry(SyncConnection& sc, const copyinfo& entry, bool copy_attrs)
{
    if (S_ISDIR(entry.mode))
        return mkdirs(entry.lpath) ||
               sc.Error("failed to create directory '%s': %s", entry.lpath.c_str(), errno_text().c_str());
    return sync_recv(sc, entry.rpath.c_str(), entry.lpath.c_str(), nullptr) &&
           (!copy_attrs || set_time_and_mode(entry.lpath, entry.time, entry.mode) == 0);
}

} // namespace

bool copy_local_dir_remote(SyncConnection& sc, std::string lpath, std::string rpath, bool check_timestamps,
                           bool list_only)
{
    sc.NewTransfer();
    ensure_trailing_separators(lpath, rpath);
    const size_t unreadable = sc.UnreadableCount();
    FileList file_list;
    if (!local_build_list(sc, &file_list, lpath, rpath) || (check_timestamps && !skip_up_to_date(sc, file_list)))
        return false;

    sc.ComputeExpectedTotalBytes(file_list);
    for (const copyinfo& entry : file_list) {
        if (entry.skip)
            continue;
        if (list_only)
            sc.Println("would push: %s -> %s", entry.lpath.c_str(), entry.rpath.c_str());
        else if (!push_entry(sc, entry))
            return false;
    }
    record_skipped(sc, file_list);
    sc.ReportTransferRate(lpath, TransferDirection::Push);
    return sc.UnreadableCount() == unreadable;
}

bool copy_remote_dir_local(SyncConnection& sc, std::string rpath, std::string lpath, bool copy_attrs)
{
    sc.NewTransfer();
    ensure_trailing_separators(lpath, rpath);
    sc.Printf("pull: building file list...");
    const size_t unreadable = sc.UnreadableCount();
    FileList file_list;
    int links_entered = 0;
    if (!remote_build_list(sc, &file_list, rpath, lpath, &links_entered, 0))
        return false;

    sc.ComputeExpectedTotalBytes(file_list);
    for (const copyinfo& entry : file_list) {
        if (!entry.skip && !pull_entry(sc, entry, copy_attrs))
            return false;
    }
    record_skipped(sc, file_list);
    sc.ReportTransferRate(rpath, TransferDirection::Pull);
    return sc.UnreadableCount() == unreadable;
}

bool remote_symlink_isdir(SyncConnection& sc, const std::string& rpath)
{
    // The separator has the device follow the link.
    const std::string target = rpath + '/';
    unsigned mode = 0;
    if (!sync_stat(sc, target.c_str(), nullptr, &mode, nullptr))
        return sc.Error("failed to stat remote symlink '%s'", target.c_str());
    return S_ISDIR(mode);
}
