#include "commands/device_wait.h"

#include "base/string_utils.h"
#include "commands/status.h"
#include "commands/streams.h"
#include "commands/words.h"
#include "protocol/adb_client.h"
#include "protocol/adb_io.h"

#include <algorithm>

#include <poll.h>

namespace {

constexpr const char* kTransportWords[] = {"any", "local", "usb"};
constexpr const char* kStateWords[] = {"any", "bootloader", "device", "recovery", "sideload"};

// "wait", "for", the transport and the state.
constexpr size_t kPieceCount = 4;
constexpr size_t kTransportPiece = 2;

template <size_t Count>
bool is_listed(const std::string& word, const char* const (&list)[Count])
{
    return std::find(list, list + Count, word) != list + Count;
}

const char* transport_word(TransportType transport)
{
    return transport == TransportType_Usb ? "usb" : transport == TransportType_Local ? "local" : "any";
}

/// The word with its transport filled in. Empty, after a message, if it is wrong.
std::string complete_wait_word(const char* word, TransportType transport)
{
    Words pieces = bridge::base::Split(word, "-");
    if (pieces.size() == kPieceCount - 1)
        pieces.insert(pieces.begin() + kTransportPiece, transport_word(transport));

    if (pieces.size() != kPieceCount)
        complain("adb: couldn't parse 'wait-for' command: %s\n", word);
    else if (!is_listed(pieces[kTransportPiece], kTransportWords))
        complain("adb: unknown type %s; expected 'any', 'local', or 'usb'\n", pieces[kTransportPiece].c_str());
    else if (!is_listed(pieces.back(), kStateWords))
        complain("adb: unknown state %s; expected 'any', 'bootloader', 'device', 'recovery', or 'sideload'\n",
                 pieces.back().c_str());
    else
        return bridge::base::Join(pieces, "-");
    return "";
}

bool readable_before(int fd, Deadline deadline)
{
    pollfd watched{fd, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

bool command_before(const std::string& request, const char* serial, Deadline deadline)
{
    std::string error;
    if (const UniqueFd connection = open_service(request, serial, &error)) {
        if (!readable_before(connection.Get(), deadline)) {
            error = "timed out waiting for the device";
        } else if (adb_status(connection.Get(), &error)) {
            if (readable_before(connection.Get(), deadline))
                ReadOrderlyShutdown(connection.Get());
            return true;
        }
    }
    report_error(error);
    return false;
}

} // namespace

bool wait_for_device(const char* word, TransportType transport, const char* serial, std::optional<Deadline> deadline)
{
    const std::string command = complete_wait_word(word, transport);
    if (command.empty())
        return false;
    const std::string request = format_host_command(command.c_str(), transport, serial);
    return deadline ? command_before(request, serial, *deadline) : adb_command(request, serial);
}
