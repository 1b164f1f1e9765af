#pragma once

#include <string>
#include <vector>

/// Builds a binary message for the companion application: a 16-bit command, a 64-bit length and a payload, with
/// numbers in little-endian order. Reads and writes share one cursor. For one thread at a time.
class CommandBytesStream {
public:
    CommandBytesStream() = default;
    /// Starts a message with its header.
    explicit CommandBytesStream(unsigned short command);
    virtual ~CommandBytesStream() = default;

    /// Starts a message with its header.
    void Init(unsigned short command);

    /// Stores the payload's size plus `extra` as the header's length.
    void Encode(unsigned long extra);

    CommandBytesStream& operator<<(const unsigned char& value);
    CommandBytesStream& operator<<(const unsigned short& value);
    CommandBytesStream& operator<<(const unsigned int& value);
    CommandBytesStream& operator<<(const unsigned long& value);
    /// A little-endian 32-bit length, then the bytes.
    CommandBytesStream& operator<<(const std::string& text);
    void copy_byte_to(char* bytes, unsigned int count);

    /// A reader leaves its target as it is when too few bytes remain.
    CommandBytesStream& operator>>(unsigned char& value);
    CommandBytesStream& operator>>(unsigned short& value);
    CommandBytesStream& operator>>(unsigned int& value);
    CommandBytesStream& operator>>(unsigned long& value);
    /// A big-endian 32-bit length, then the bytes.
    CommandBytesStream& operator>>(std::string& text);
    void copy_byte_from(char* bytes, unsigned int count);
    /// Skips bytes without counting them as read.
    void cross_length(unsigned int count);

    void reset_bytes_written() { m_written = 0; }
    void reset_bytes_read() { m_read = 0; }
    /// The header included.
    unsigned int get_bytes_written() const { return m_written; }
    unsigned int get_bytes_read() const { return m_read; }
    /// The bytes after the cursor.
    unsigned int get_len() const { return m_buffer.size() - m_cursor; }
    /// The start of the message. Good until the next write.
    char* get_ptr() { return m_buffer.data(); }

private:
    CommandBytesStream& Write(const void* bytes, unsigned int count);
    CommandBytesStream& Read(void* bytes, unsigned int count);

    std::vector<char> m_buffer;
    unsigned int m_cursor = 0;
    unsigned int m_read = 0;
    unsigned int m_written = 0;
};

/// 1 on a big-endian processor, otherwise 0.
int checkCPUendian();

/// On a little-endian processor, the low 32 bits with their bytes reversed.
unsigned long t_htonl(unsigned long value);
