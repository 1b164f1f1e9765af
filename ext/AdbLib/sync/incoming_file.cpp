#include "sync/incoming_file.h"

#include "base/adb_utils.h"
#include "base/file.h"
#include "base/stringprintf.h"
#include "base/sysdeps.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kUsualUmask = 022;

bool holds_other_than_file(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// umask() cannot tell the mask without changing it, and the host's other threads may be creating files.
mode_t current_umask()
{
    constexpr std::string_view kField = "\nUmask:";
    std::string status;
    bridge::base::ReadFileToString("/proc/thread-self/status", &status);
    const size_t at = status.find(kField);
    return at == std::string::npos ? kUsualUmask : std::strtoul(&status[at + kField.size()], nullptr, 8);
}

} // namespace

IncomingFile::IncomingFile(std::string path) : m_path(std::move(path))
{
    if (holds_other_than_file(m_path)) {
        m_file.Reset(adb_open(m_path.c_str(), O_WRONLY));
        return;
    }

    // Not mkstemp, whose file would not get the permissions that the umask allows.
    static std::atomic<unsigned> counter{0};
    const std::string folder = adb_dirname(m_path);
    do {
        std::string name = bridge::base::StringPrintf("%s/.pull-%d-%u", folder.c_str(), getpid(), counter++);
        m_file.Reset(unix_open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
        if (m_file)
            m_hidden_path = std::move(name);
    } while (!m_file && errno == EEXIST);
}

IncomingFile::~IncomingFile()
{
    if (!m_hidden_path.empty())
        adb_unlink(m_hidden_path.c_str());
}

bool IncomingFile::Write(const char* data, size_t length)
{
    return bridge::base::WriteFully(m_file.Get(), data, length);
}

bool IncomingFile::Commit()
{
    // Some file systems report a full disk only when the file is closed.
    if (adb_close(m_file.Release()) != 0)
        return false;
    if (!m_hidden_path.empty() && std::rename(m_hidden_path.c_str(), m_path.c_str()) != 0)
        return false;
    m_hidden_path.clear();
    return true;
}

int set_time_and_mode(const std::string& lpath, unsigned time, unsigned mode)
{
    if (holds_other_than_file(lpath))
        return 0;
    const utimbuf times{time, time};
    const int time_result = utime(lpath.c_str(), &times);
    const int mode_result = chmod(lpath.c_str(), mode & ~current_umask());
    return time_result != 0 ? time_result : mode_result;
}
