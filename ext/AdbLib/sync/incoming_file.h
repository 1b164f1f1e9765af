#pragma once

#include "UniqueFd.h"

#include <string>

/// A local file that is being received. It grows under a hidden name beside `path` and takes that name only in
/// Commit(); otherwise it is removed, and whatever was at `path` stays as it was. A device or a FIFO at `path` is
/// written to instead of being replaced. On failure errno tells why.
class IncomingFile {
public:
    explicit IncomingFile(std::string path);
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;
    ~IncomingFile();

    bool IsOpen() const { return static_cast<bool>(m_file); }
    bool Write(const char* data, size_t length);
    bool Commit();

private:
    std::string m_path;
    std::string m_hidden_path;
    UniqueFd m_file;
};

/// Sets a file's times, and its permissions less the umask. 0 on success.
int set_time_and_mode(const std::string& lpath, unsigned time, unsigned mode);
