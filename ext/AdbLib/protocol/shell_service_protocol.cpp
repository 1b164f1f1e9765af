#include "protocol/shell_service_protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <endian.h>

namespace {

constexpr size_t kLengthOffset = 1;

} // namespace

ShellProtocol::ShellProtocol(int fd) : m_fd(fd)
{
    m_buffer[0] = static_cast<char>(kNoPacket);
}

bool ShellProtocol::Read()
{
    if (m_bytes_left == 0) {
        if (!ReadFdExactly(m_fd, m_buffer, kHeaderSize))
            return false;
        std::uint32_t length = 0;
        std::memcpy(&length, m_buffer + kLengthOffset, sizeof length);
        m_bytes_left = le32toh(length);
        m_data_length = 0;
    }

    const size_t piece = std::min(m_bytes_left, data_capacity());
    if (!ReadFdExactly(m_fd, data(), piece))
        return false;
    m_bytes_left -= piece;
    m_data_length = piece;
    return true;
}

bool ShellProtocol::Write(Id id, size_t length)
{
    if (length > data_capacity()) {
        errno = EMSGSIZE;
        return false;
    }
    m_buffer[0] = static_cast<char>(id);
    const std::uint32_t wire_length = htole32(length);
    std::memcpy(m_buffer + kLengthOffset, &wire_length, sizeof wire_length);
    return WriteFdExactly(m_fd, m_buffer, kHeaderSize + length);
}
