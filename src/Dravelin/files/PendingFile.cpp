#include "files/PendingFile.h"

#include "GUIDHelp.h"
#include "UniqueFd.h"
#include "filesystem/FileContent.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPendingPrefix = ".korvex-partial-";

// Not made from the destination's own name, which may be as long as a name can be.
std::string PendingPathBeside(const std::string& destination)
{
    return destination.substr(0, destination.rfind('/') + 1).append(kPendingPrefix) + CGUIDHelp::CreateGUID_N();
}

std::string WithoutLinks(const std::string& path)
{
    const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
    return resolved ? resolved.get() : path;
}

bool IsWritableFile(const std::string& path, struct stat& status)
{
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Without the flush, a power cut just after the rename could leave neither the old content nor the new.
bool PrepareToReplace(const std::string& path, mode_t mode)
{
    const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!file)
        return false;
    ::fchmod(file.Get(), mode); // Some file systems have no permissions to keep.
    return ::fsync(file.Get()) == 0 || errno == EINVAL;
}

} // namespace

PendingFile::PendingFile(const std::string& destination, Growth growth)
    : m_destination(destination), m_path(destination)
{
    struct stat status {};
    if (!EntryExists(destination)) {
        if (growth == Growth::Hidden)
            m_path = PendingPathBeside(destination);
    } else if (IsWritableFile(destination, status)) {
        m_destination = WithoutLinks(destination);
        m_path = PendingPathBeside(m_destination);
        m_replacedMode = status.st_mode & ACCESSPERMS;
    } else {
        // A pipe, a device, a folder or a protected file is not ours to replace: it takes the writing or refuses it.
        m_removeAtEnd = false;
    }
}

PendingFile::~PendingFile()
{
    if (m_removeAtEnd)
        ::unlink(m_path.c_str());
}

bool PendingFile::Write(std::string_view content) const
{
    UniqueFd file(
        ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, m_replacedMode.value_or(DEFFILEMODE)));
    // A network drive reports a full disk only when the file is closed.
    return file && WriteAll(file.Get(), content.data(), content.size()) && ::close(file.Release()) == 0;
}

bool PendingFile::Commit()
{
    if (m_replacedMode && !PrepareToReplace(m_path, *m_replacedMode))
        return false;
    if (m_path != m_destination && std::rename(m_path.c_str(), m_destination.c_str()) != 0)
        return false;
    m_removeAtEnd = false;
    return true;
}

bool PendingFile::IsPendingName(std::string_view name)
{
    return name.substr(0, kPendingPrefix.size()) == kPendingPrefix;
}

bool EntryExists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}
