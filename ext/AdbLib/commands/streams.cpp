#include "commands/streams.h"

#include "base/sysdeps.h"
#include "commands/status.h"
#include "commands/terminal.h"
#include "protocol/adb_client.h"
#include "protocol/adb_io.h"
#include "protocol/shell_service_protocol.h"

#include <memory>
#include <optional>

#include <fcntl.h>

DefaultStandardStreamsCallback DEFAULT_STANDARD_STREAMS_CALLBACK(nullptr, nullptr);

namespace {

constexpr size_t kRawPieceSize = 8192;
constexpr size_t kCopyPieceSize = 32768;

int dump_raw_stream(int fd, std::string& output, StandardStreamsCallbackInterface& sink)
{
    char piece[kRawPieceSize];
    for (ssize_t length = 0; (length = adb_read(fd, piece, sizeof piece)) > 0;) {
        output.append(piece, length);
        sink.OnStdout(piece, length);
    }
    return kStatusSuccess;
}

/// Waits until there is a byte to read or the stream has ended, and tells which.
bool stream_goes_on(int fd)
{
    char byte = 0;
    return TEMP_FAILURE_RETRY(recv(fd, &byte, 1, MSG_PEEK)) > 0;
}

int dump_packets(int fd, std::string& output, StandardStreamsCallbackInterface& sink)
{
    const auto packet = std::make_unique<ShellProtocol>(fd);
    std::optional<int> exit_code;
    while (stream_goes_on(fd)) {
        if (!packet->Read())
            return exit_code.value_or(kStatusFailure);

        if (packet->id() == ShellProtocol::kStdout) {
            output.append(packet->data(), packet->data_length());
            sink.OnStdout(packet->data(), packet->data_length());
        } else if (packet->id() == ShellProtocol::kStderr) {
            sink.OnStderr(packet->data(), packet->data_length());
        } else if (packet->id() == ShellProtocol::kExit) {
            exit_code = packet->data_length() > 0 ? static_cast<signed char>(packet->data()[0]) : kStatusFailure;
        }
    }
    return exit_code.value_or(kStatusSuccess);
}

bool write_piece(int fd, const char* data, size_t length)
{
    // Through the stream's buffer, so that it comes after what has been printed.
    if (fd == STDOUT_FILENO)
        return print({data, length});
    if (WriteFdExactly(fd, data, length))
        return true;
    if (errno == 0)
        errno = EPIPE;
    return false;
}

} // namespace

void StandardStreamsCallbackInterface::OnStream(std::string* string, FILE* stream, const char* buffer, int length)
{
    if (string) {
        string->append(buffer, length);
    } else {
        std::fwrite(buffer, 1, length, stream);
        std::fflush(stream);
    }
}

UniqueFd open_service(const std::string& service, const char* serial, std::string* error)
{
    const int fd = adb_connect(service, serial, error);
    // A word of the user's can name this service too, and its 0 is no connection.
    if (fd == 0 && service == kStartServerService) {
        *error = service + " is not a stream";
        return {};
    }
    return own_descriptor(fd);
}

int read_and_dump(int fd, std::string& output, bool use_shell_protocol, StandardStreamsCallbackInterface* sink)
{
    if (fd < 0)
        return kStatusSuccess;
    return sink->Done(use_shell_protocol ? dump_packets(fd, output, *sink) : dump_raw_stream(fd, output, *sink));
}

bool copy_to_file(int in_fd, int out_fd)
{
    const ScopedRawInput raw_input(in_fd);
    char piece[kCopyPieceSize];
    ssize_t length = 0;
    while ((length = adb_read(in_fd, piece, sizeof piece)) > 0) {
        if (!write_piece(out_fd, piece, length))
            return false;
    }
    return length == 0;
}

bool discard_rest(int fd)
{
    char piece[kRawPieceSize];
    for (;;) {
        if (const ssize_t length = adb_read(fd, piece, sizeof piece); length <= 0)
            return length == 0;
    }
}

void write_zeros(int bytes, int fd)
{
    const std::string zeros(bytes, '\0');
    write_piece(fd, zeros.data(), zeros.size());
}

bool read_at_most(int fd, size_t limit, std::string* text)
{
    text->resize(limit);
    size_t filled = 0;
    ssize_t length = 0;
    while (filled < limit && (length = adb_read(fd, text->data() + filled, limit - filled)) > 0)
        filled += length;
    text->resize(filled);
    return length >= 0;
}

void read_status_line(int fd, char* buffer, size_t size)
{
    if (size == 0)
        return;
    std::string text;
    read_at_most(fd, size - 1, &text);
    buffer[text.copy(buffer, size - 1)] = '\0';
}
