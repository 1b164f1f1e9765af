#pragma once

#include <cstddef>
#include <string>

// Whole reads and writes, which go on after a signal or a short count. After a failure errno tells why.

/// Replaces `content` with all that is left to read. After a failure it holds what was read until then.
bool ReadAll(int fd, std::string& content);
bool ReadWholeFile(const std::string& path, std::string& content);

bool WriteAll(int fd, const void* data, std::size_t size);
