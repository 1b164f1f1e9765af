#include "commands/sideload.h"

#include "base/file.h"
#include "base/stringprintf.h"
#include "base/sysdeps.h"
#include "commands/status.h"
#include "commands/streams.h"
#include "protocol/adb_client.h"
#include "protocol/adb_io.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

using bridge::base::StringPrintf;

namespace {

constexpr int kBlockSize = 65536;
constexpr size_t kRequestSize = 8;
constexpr size_t kPercent = 100;

/// A device reads a package a little more than twice: once to verify it and once to install it.
constexpr size_t kPercentPerPass = 47;

/// Beyond the file's name, to wipe out the progress line.
constexpr int kProgressLinePadding = 10;

int transfer_status(int status)
{
    return status == kStatusSuccess ? kStatusSuccess : kStatusTransferFailure;
}

void size_send_buffer(int connection)
{
    adb_setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &kBlockSize, sizeof kBlockSize);
}

/// False after a message, which has the server's reason if it gave one.
bool send_block(int connection, std::string_view block)
{
    if (WriteFdExactly(connection, block.data(), block.size()))
        return true;
    std::string error;
    adb_status(connection, &error);
    complain("* failed to write data '%s' *\n", error.c_str());
    return false;
}

std::optional<int> block_number(const std::string& request)
{
    const char* end = request.data() + request.size();
    int number = 0;
    const auto result = std::from_chars(request.data(), end, number);
    return result.ec == std::errc() && result.ptr == end ? std::optional(number) : std::nullopt;
}

int serve_blocks(int connection, const char* filename, std::string_view content)
{
    const size_t total = std::max<size_t>(content.size(), 1);
    size_t sent = 0;
    std::optional<size_t> shown;

    for (std::string request(kRequestSize, '\0'); ReadFdExactly(connection, request.data(), request.size());) {
        if (request == "DONEDONE") {
            print(StringPrintf("\rTotal xfer: %.2fx%*s\n", static_cast<double>(sent) / static_cast<double>(total),
                               static_cast<int>(std::strlen(filename)) + kProgressLinePadding, ""));
            return kStatusSuccess;
        }

        const std::optional<int> number = block_number(request);
        if (!number)
            return complain("* failed to read command: %s\n", errno_text(EBADMSG).c_str());
        const size_t offset = static_cast<size_t>(*number) * kBlockSize;
        if (*number < 0 || offset >= content.size())
            return complain("* attempt to read block %d past end\n", *number);

        const std::string_view block = content.substr(offset, kBlockSize);
        if (!send_block(connection, block))
            return kStatusFailure;
        sent += block.size();

        const size_t progress = sent * kPercentPerPass / total;
        if (std::exchange(shown, progress) != progress)
            print(StringPrintf("\rserving: '%s'  (~%zu%%)    ", filename, progress));
    }
    return complain("* failed to read command: %s\n", errno_text().c_str());
}

int send_whole(int connection, const char* filename, std::string_view content, bool show_progress)
{
    for (std::string_view left = content; !left.empty();) {
        const std::string_view block = left.substr(0, kBlockSize);
        if (!send_block(connection, block))
            return kStatusFailure;
        left.remove_prefix(block.size());
        const size_t progress = kPercent - kPercent * left.size() / content.size();
        if (show_progress)
            print(StringPrintf("sending: '%s' %4zu%%    \r", filename, progress));
    }
    if (show_progress)
        print("\n");

    std::string error;
    return adb_status(connection, &error) ? kStatusSuccess : complain("* error response '%s' *\n", error.c_str());
}

} // namespace

int adb_sideload_host(const char* filename, const char* serial)
{
    std::fprintf(stderr, "loading: '%s'...\n", filename);
    std::string content;
    if (!bridge::base::ReadFileToString(filename, &content, true))
        return transfer_status(complain("failed: %s\n", errno_text().c_str()));

    std::fputs("connecting...\n", stderr);
    std::string error;
    const std::string service = StringPrintf("sideload-host:%zu:%d", content.size(), kBlockSize);
    if (const UniqueFd connection = open_service(service, serial, &error)) {
        size_send_buffer(connection.Get());
        return transfer_status(serve_blocks(connection.Get(), filename, content));
    }

    std::fputs("falling back to older sideload method...\n", stderr);
    if (content.size() > UINT_MAX)
        return transfer_status(complain("failed: %s\n", errno_text(EFBIG).c_str()));
    return adb_download_buffer("sideload", filename, content.data(), content.size(), true, serial);
}

int adb_download_buffer(const char* service, const char* filename, const void* data, unsigned size, bool show_progress,
                        const char* serial)
{
    std::string error;
    const UniqueFd connection = open_service(StringPrintf("%s:%u", service, size), serial, &error);
    if (!connection)
        return transfer_status(report_error(error));
    size_send_buffer(connection.Get());
    const std::string_view content(static_cast<const char*>(data), size);
    return transfer_status(send_whole(connection.Get(), filename, content, show_progress));
}
