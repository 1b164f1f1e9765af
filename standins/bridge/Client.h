#pragma once

#include "UniqueFd.h"

#include <cstdint>
#include <stdexcept>
#include <string>

/// The client has gone, or has stopped making sense.
struct Hangup : std::exception {};

/// Thrown to answer the current request with "FAIL".
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The server's end of one connection. Reads and writes throw Hangup when they cannot be completed.
class Client {
public:
    explicit Client(UniqueFd socket) : m_socket(std::move(socket)) {}
    ~Client();

    int Socket() const { return m_socket.Get(); }

    void Read(char* bytes, std::size_t count);
    std::string Read(std::size_t count);
    std::string ReadRequest();

    void Send(std::string_view bytes);
    void SendOkay() { Send("OKAY"); }

    /// Sends `text` behind its length.
    void SendText(const std::string& text);

    /// Lets a moment pass, for a request that waits for something. Throws Hangup if the client gives up.
    void Pause();

private:
    UniqueFd m_socket;
};

/// The little-endian numbers of the shell and file-sync protocols.
std::string EncodeNumber(std::uint32_t number);
std::uint32_t DecodeNumber(const char* bytes);
