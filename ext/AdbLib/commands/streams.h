#pragma once

// Opening a service and moving its bytes.

#include "UniqueFd.h"
#include "base/sysdeps.h"

#include <cstddef>
#include <cstdio>
#include <string>

/// Receives what a service sends.
class StandardStreamsCallbackInterface {
public:
    virtual void OnStdout(const char* buffer, int length) = 0;
    virtual void OnStderr(const char* buffer, int length) = 0;

    /// Called at the end of the stream with the remote exit code. Gives the command's status.
    virtual int Done(int status) = 0;

protected:
    ~StandardStreamsCallbackInterface() = default;

    /// Appends to `string`, or if that is null writes to `stream` and flushes it.
    static void OnStream(std::string* string, FILE* stream, const char* buffer, int length);
};

/// Collects each stream in its string, or where that is null passes it on to the process's own.
class DefaultStandardStreamsCallback final : public StandardStreamsCallbackInterface {
public:
    constexpr DefaultStandardStreamsCallback(std::string* stdout_text, std::string* stderr_text)
        : m_stdout_text(stdout_text), m_stderr_text(stderr_text)
    {}

    void OnStdout(const char* buffer, int length) override { OnStream(m_stdout_text, stdout, buffer, length); }
    void OnStderr(const char* buffer, int length) override { OnStream(m_stderr_text, stderr, buffer, length); }
    int Done(int status) override { return status; }

private:
    std::string* m_stdout_text;
    std::string* m_stderr_text;
};

/// Collects nothing, so all threads can share it.
extern DefaultStandardStreamsCallback DEFAULT_STANDARD_STREAMS_CALLBACK;

/// `adb_connect`, with an owner for the connection. Empty on failure.
UniqueFd open_service(const std::string& service, const char* serial, std::string* error);

/// Reads a service's stream to its end. The device's standard output is appended to `output`; `sink` gets both
/// streams, and its `Done` decides the result. The exit code is 0 if the device sent none, and 1 if the stream broke
/// off inside a packet or the exit packet was empty.
int read_and_dump(int fd, std::string& output, bool use_shell_protocol, StandardStreamsCallbackInterface* sink);

/// Copies until `in_fd` ends. A terminal on standard input is in raw mode meanwhile if it is the source. False, with
/// errno set, if a read or a write fails.
[[nodiscard]] bool copy_to_file(int in_fd, int out_fd);

/// Reads to the end of the stream and keeps nothing. Closing with bytes unread would reset the connection, and drop
/// what we have sent but the peer has not yet taken. False, with errno set, if a read fails.
bool discard_rest(int fd);

void write_zeros(int bytes, int fd);

/// Reads until the stream ends or `limit` bytes have come. False on an error, with what came before it in `*text`.
bool read_at_most(int fd, size_t limit, std::string* text);

/// The same into a buffer, which also has to hold the terminating zero.
void read_status_line(int fd, char* buffer, size_t size);
