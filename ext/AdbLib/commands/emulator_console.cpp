#include "commands/emulator_console.h"

#include "base/adb_utils.h"
#include "base/file.h"
#include "base/network.h"
#include "base/string_utils.h"
#include "base/sysdeps.h"
#include "commands/status.h"
#include "commands/streams.h"
#include "protocol/adb_client.h"
#include "protocol/adb_io.h"

#include <charconv>
#include <cstdint>

namespace {

constexpr int kNoPort = -1;

/// Anything may follow the number, so that a line of the device list will do.
int port_in_serial(std::string_view serial)
{
    constexpr std::string_view kPrefix = "emulator-";
    if (serial.substr(0, kPrefix.size()) != kPrefix)
        return kNoPort;
    std::uint16_t port = 0;
    const auto result = std::from_chars(serial.data() + kPrefix.size(), serial.data() + serial.size(), port);
    return result.ec == std::errc() ? port : kNoPort;
}

int port_of_only_emulator()
{
    std::string devices;
    std::string error;
    if (!adb_query("host:devices", &devices, &error, nullptr)) {
        report_error("no emulator connected: " + error);
        return kNoPort;
    }

    std::vector<int> ports;
    for (const std::string& line : bridge::base::Split(devices, "\n")) {
        if (const int port = port_in_serial(line); port != kNoPort)
            ports.push_back(port);
    }
    if (ports.size() == 1)
        return ports[0];
    report_error(ports.empty() ? "no emulator detected" : "more than one emulator detected; use -s");
    return kNoPort;
}

} // namespace

int adb_send_emulator_command(const Words& words, const char* serial)
{
    const UniqueFd console = connect_to_console(serial);
    if (!console)
        return kStatusFailure;

    const std::string text = adb_construct_auth_command() + bridge::base::Join(words_after(words, 1), ' ') + "\nquit\n";
    if (!WriteFdExactly(console.Get(), text))
        return report_error(perror_str("cannot write to emulator"));

    discard_rest(console.Get());
    return kStatusSuccess;
}

int adb_get_emulator_console_port(const char* serial)
{
    return serial ? port_in_serial(serial) : port_of_only_emulator();
}

UniqueFd connect_to_console(const char* serial)
{
    const int port = adb_get_emulator_console_port(serial);
    if (port == kNoPort)
        return {};

    std::string error;
    UniqueFd console(network_loopback_client(port, SOCK_STREAM, &error));
    if (!console)
        complain("error: could not connect to TCP port %d: %s\n", port, error.c_str());
    return console;
}

std::string adb_construct_auth_command()
{
    std::string token;
    const std::string path = adb_get_homedir_path() + "/.emulator_console_auth_token";
    if (!bridge::base::ReadFileToString(path, &token, true) || token.empty())
        return "";
    return "auth " + token + "\n";
}
