#pragma once

#include <cstdint>
#include <string>

/// One file or folder to transfer. The paths of a folder end with a separator.
struct copyinfo {
    copyinfo(const std::string& local_dir, const std::string& remote_dir, const std::string& name, unsigned entry_mode);

    std::string lpath;
    std::string rpath;
    unsigned time = 0;
    unsigned mode;
    uint64_t size = 0;
    bool skip = false; ///< Listed and counted, but not transferred.
};

/// An empty path stays empty, as it would otherwise come to mean the root.
std::string with_trailing_separator(std::string path);
void ensure_trailing_separators(std::string& local, std::string& remote);

/// These two test bits, not types: devices and sockets pass, FIFOs do not. Deal with folders first.
bool should_push_file(unsigned mode);
bool should_pull_file(unsigned mode);
