#include "CommandBytesStream.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned int kLengthOffset = sizeof(std::uint16_t);
constexpr unsigned int kHeaderSize = kLengthOffset + sizeof(std::uint64_t);
constexpr unsigned int kSpareRoom = 10;

} // namespace

CommandBytesStream::CommandBytesStream(unsigned short command)
{
    Init(command);
}

void CommandBytesStream::Init(unsigned short command)
{
    m_buffer.clear();
    m_cursor = m_read = m_written = 0;
    *this << command << std::uint64_t{0};
}

void CommandBytesStream::Encode(unsigned long extra)
{
    if (m_buffer.size() < kHeaderSize)
        return;
    const std::uint64_t length = extra + m_written - kHeaderSize;
    std::memcpy(&m_buffer[kLengthOffset], &length, sizeof length);
}

CommandBytesStream& CommandBytesStream::Write(const void* bytes, unsigned int count)
{
    if (count == 0)
        return *this;
    if (get_len() < count) {
        m_buffer.resize(std::size_t{m_written} + count + kSpareRoom);
        m_cursor = m_written;
    }
    std::memcpy(&m_buffer[m_cursor], bytes, count);
    m_cursor += count;
    m_written += count;
    return *this;
}

CommandBytesStream& CommandBytesStream::Read(void* bytes, unsigned int count)
{
    if (count == 0 || get_len() < count)
        return *this;
    std::memcpy(bytes, &m_buffer[m_cursor], count);
    m_cursor += count;
    m_read += count;
    return *this;
}

CommandBytesStream& CommandBytesStream::operator<<(const unsigned char& value)
{
    return Write(&value, sizeof value);
}

CommandBytesStream& CommandBytesStream::operator<<(const unsigned short& value)
{
    return Write(&value, sizeof value);
}

CommandBytesStream& CommandBytesStream::operator<<(const unsigned int& value)
{
    return Write(&value, sizeof value);
}

CommandBytesStream& CommandBytesStream::operator<<(const unsigned long& value)
{
    return Write(&value, sizeof value);
}

CommandBytesStream& CommandBytesStream::operator<<(const std::string& text)
{
    const auto length = static_cast<unsigned int>(text.size());
    return (*this << length).Write(text.data(), length);
}

void CommandBytesStream::copy_byte_to(char* bytes, unsigned int count)
{
    Write(bytes, count);
}

CommandBytesStream& CommandBytesStream::operator>>(unsigned char& value)
{
    return Read(&value, sizeof value);
}

CommandBytesStream& CommandBytesStream::operator>>(unsigned short& value)
{
    return Read(&value, sizeof value);
}

CommandBytesStream& CommandBytesStream::operator>>(unsigned int& value)
{
    return Read(&value, sizeof value);
}

CommandBytesStream& CommandBytesStream::operator>>(unsigned long& value)
{
    return Read(&value, sizeof value);
}

CommandBytesStream& CommandBytesStream::operator>>(std::string& text)
{
    unsigned int length = 0;
    *this >> length;
    length = t_htonl(length);
    if (get_len() < length)
        return *this;
    text.resize(length);
    return Read(text.data(), length);
}

void CommandBytesStream::copy_byte_from(char* bytes, unsigned int count)
{
    Read(bytes, count);
}

void CommandBytesStream::cross_length(unsigned int count)
{
    if (get_len() >= count)
        m_cursor += count;
}

int checkCPUendian()
{
    return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 1 : 0;
}

unsigned long t_htonl(unsigned long value)
{
    return checkCPUendian() != 0 ? value : __builtin_bswap32(static_cast<std::uint32_t>(value));
}
