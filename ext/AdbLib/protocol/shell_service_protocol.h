#pragma once

#include "protocol/adb_io.h"

#include <cstddef>
#include <cstdint>

/// The packets of the "shell_v2" service: an id byte, a 32-bit little-endian length, then the data.
///
/// Holds a whole packet, so it belongs on the heap. An object serves one thread; a reader and a writer of the same
/// socket each have their own.
class ShellProtocol {
public:
    enum Id : std::uint8_t {
        kStdin = 0,
        kStdout = 1,
        kStderr = 2,
        kExit = 3, ///< One byte: the command's exit code.
        kCloseStdin = 4,
        kWindowSize = 5,
        kNoPacket = 255,
    };

    /// The socket stays the caller's.
    explicit ShellProtocol(int fd);
    ShellProtocol(const ShellProtocol&) = delete;
    ShellProtocol& operator=(const ShellProtocol&) = delete;
    virtual ~ShellProtocol() = default;

    /// Reads the next packet. One that exceeds `data_capacity()` comes in several pieces with the same id. False at
    /// the end of the stream or on an error.
    bool Read();

    /// Sends the first `length` bytes at `data()`. False, with nothing sent, if that exceeds `data_capacity()`.
    bool Write(Id id, size_t length);

    char* data() { return m_buffer + kHeaderSize; }
    const char* data() const { return m_buffer + kHeaderSize; }
    size_t data_capacity() const { return sizeof m_buffer - kHeaderSize; }

    /// Of the last `Read`. The id is a signed byte, so -1 before the first. The peer decides the length, which may be
    /// 0 for any id.
    int id() const { return static_cast<signed char>(m_buffer[0]); }
    size_t data_length() const { return m_data_length; }

private:
    static constexpr size_t kHeaderSize = 5;

    int m_fd;
    char m_buffer[MAX_PAYLOAD];
    size_t m_data_length = 0;
    size_t m_bytes_left = 0;
};
