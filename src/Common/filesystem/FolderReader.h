#pragma once

#include "UniqueFd.h"

#include <memory>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>

/// How often a walk that follows links passes one link. A link up the tree is passed once a level, until the depth
/// limit; two double the walk at every level, and it would run until the memory is gone. No ordinary folder comes near.
constexpr int kMostPassesOfOneLink = 256;

/// Lists one folder. A walk that opens each folder relative to its parent's reader meets neither the limit on a path's
/// length nor that on the links in it.
class FolderReader {
public:
    /// `parent` is a folder's descriptor or AT_FDCWD; `flags` are further flags for openat.
    FolderReader(int parent, const char* name, int flags = 0)
    {
        UniqueFd descriptor(openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags));
        if (descriptor)
            m_folder.reset(fdopendir(descriptor.Get()));
        if (m_folder)
            descriptor.Release();
        m_failed = !m_folder;
    }

    /// The next name other than "." and "..", good until the next call. Null at the end and after a failure.
    const char* Next()
    {
        while (!m_failed) {
            errno = 0;
            const dirent* entry = readdir(m_folder.get());
            if (entry == nullptr) {
                m_failed = errno != 0;
                break;
            }
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                return entry->d_name;
        }
        return nullptr;
    }

    /// Whether the folder could not be opened, or not be read to its end.
    bool Failed() const { return m_failed; }

    /// Only for a folder that was opened.
    int Descriptor() const { return dirfd(m_folder.get()); }

private:
    std::unique_ptr<DIR, int (*)(DIR*)> m_folder{nullptr, closedir};
    bool m_failed = false;
};
