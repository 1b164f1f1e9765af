#pragma once

// Exact reads and writes, and the framing of the host protocol. All block without a time limit. On failure errno tells
// why, and is 0 if the peer has simply gone.

#include <cstddef>
#include <string>

/// The longest request, with its length prefix.
constexpr size_t MAX_PAYLOAD_V1 = 4096;
constexpr size_t MAX_PAYLOAD_V2 = 256 * 1024;
constexpr size_t MAX_PAYLOAD = MAX_PAYLOAD_V2;

inline constexpr const char* kStatusOkay = "OKAY";
inline constexpr const char* kStatusFail = "FAIL";

bool ReadFdExactly(int fd, void* buf, size_t len);

bool WriteFdExactly(int fd, const void* buf, size_t len);
bool WriteFdExactly(int fd, const char* s);
bool WriteFdExactly(int fd, const std::string& s);
[[gnu::format(printf, 2, 3)]] bool WriteFdFmt(int fd, const char* fmt, ...);

/// Waits for the peer to close the connection. If it sends more instead, the socket is shut down and errno is EINVAL.
bool ReadOrderlyShutdown(int fd);

/// Writes four hexadecimal digits of length, then `s`. Too long a text is not written at all (EMSGSIZE).
bool SendProtocolString(int fd, const std::string& s);

/// Reads a text with such a prefix. One that is cut short leaves `*s` at the announced length, filled with zeros.
/// `s` and `error` may be the same string.
bool ReadProtocolString(int fd, std::string* s, std::string* error);

bool SendOkay(int fd);
bool SendFail(int fd, const std::string& reason);
