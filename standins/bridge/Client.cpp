#include "Client.h"

#include "Stage.h"

#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <sys/socket.h>

Client::~Client()
{
    // Closing over unread input would reset the connection, and the client could lose the end of our answer.
    shutdown(Socket(), SHUT_WR);
    while (!stage::ReadUpTo(Socket(), BUFSIZ).empty()) {
    }
}

void Client::Read(char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t received = TEMP_FAILURE_RETRY(read(Socket(), bytes, count));
        if (received <= 0)
            throw Hangup();
        bytes += received;
        count -= received;
    }
}

std::string Client::Read(std::size_t count)
{
    std::string bytes = stage::ReadUpTo(Socket(), count);
    if (bytes.size() != count)
        throw Hangup();
    return bytes;
}

std::string Client::ReadRequest()
{
    return Read(std::strtoul(Read(4).c_str(), nullptr, 16));
}

void Client::Send(std::string_view bytes)
{
    if (!stage::WriteAll(Socket(), bytes))
        throw Hangup();
}

void Client::SendText(const std::string& text)
{
    char length[5];
    std::snprintf(length, sizeof length, "%04x", static_cast<std::uint16_t>(text.size()));
    Send(length + text);
}

void Client::Pause()
{
    constexpr int kMilliseconds = 10;
    pollfd watched{Socket(), POLLRDHUP, 0};
    if (poll(&watched, 1, kMilliseconds) > 0)
        throw Hangup();
}

std::string EncodeNumber(std::uint32_t number)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>(number >> shift);
    return bytes;
}

std::uint32_t DecodeNumber(const char* bytes)
{
    std::uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
        number = number << 8 | static_cast<unsigned char>(bytes[i]);
    return number;
}
