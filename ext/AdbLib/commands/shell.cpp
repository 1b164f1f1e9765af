#include "commands/shell.h"

#include "base/string_utils.h"
#include "commands/device_wait.h"
#include "commands/input_forwarder.h"
#include "commands/shell_options.h"
#include "commands/status.h"
#include "commands/terminal.h"
#include "protocol/adb_client.h"

#include <cstdlib>
#include <thread>

namespace {

/// Between attempts on a device that is there but keeps refusing.
constexpr std::chrono::milliseconds kRetryPause{100};

std::optional<ShellRequest> prepare_shell(const Words& words, std::string& output, const char* serial)
{
    FeatureSet features;
    std::string error;
    if (adb_get_feature_set(&features, &error, serial))
        return parse_shell_request(words, CanUseFeature(features, kFeatureShell2));
    report_error(error, output);
    return std::nullopt;
}

int serve_shell(int connection, const ShellRequest& request, std::string& output)
{
    const bool raw_stdin =
        request.type_arg == kShellServiceArgPty || (request.type_arg.empty() && request.command.empty());
    std::optional<ScopedRawInput> raw_input;
    if (raw_stdin)
        raw_input.emplace(STDIN_FILENO);

    const ScopedWindowSignal window_signal;
    const InputForwarder forwarder(connection, request.use_shell_protocol, raw_stdin, request.escape_char);
    if (!forwarder.Started())
        return kStatusFailure;
    return read_and_dump(connection, output, request.use_shell_protocol, &DEFAULT_STANDARD_STREAMS_CALLBACK);
}

/// Empty if the device cannot be reached.
UniqueFd open_command(const char* serial, const std::string& command, bool disable_shell_protocol,
                      bool& use_shell_protocol)
{
    std::string error;
    if (!disable_shell_protocol) {
        FeatureSet features;
        if (!adb_get_feature_set(&features, &error, serial))
            return {};
        use_shell_protocol = CanUseFeature(features, kFeatureShell2);
    }
    return open_service(ShellServiceString(use_shell_protocol, "", command), serial, &error);
}

} // namespace

std::string ShellServiceString(bool use_shell_protocol, const std::string& type_arg, const std::string& command)
{
    Words head = {"shell"};
    if (use_shell_protocol) {
        head.emplace_back(kShellServiceArgShellProtocol);
        if (const char* terminal_type = std::getenv("TERM"))
            head.push_back(std::string("TERM=") + terminal_type);
    }
    if (!type_arg.empty())
        head.push_back(type_arg);
    return bridge::base::Join(head, ',') + ":" + command;
}

int adb_shell(const Words& words, std::string& output, const char* serial)
{
    const std::optional<ShellRequest> request = prepare_shell(words, output, serial);
    if (!request)
        return kStatusFailure;
    return RemoteShell(request->use_shell_protocol, request->type_arg, request->escape_char, request->command, output,
                       serial);
}

int RemoteShell(bool use_shell_protocol, const std::string& type_arg, char escape_char, const std::string& command,
                std::string& output, const char* serial)
{
    std::string error;
    const UniqueFd connection = open_service(ShellServiceString(use_shell_protocol, type_arg, command), serial, &error);
    if (!connection)
        return report_error(error, output);
    return serve_shell(connection.Get(), {use_shell_protocol, type_arg, escape_char, command}, output);
}

int adb_shellnew(int* shell_fd, const Words& words, std::string& output, const char* serial)
{
    const std::optional<ShellRequest> request = prepare_shell(words, output, serial);
    if (!request)
        return kStatusFailure;
    return RemoteShellNew(shell_fd, request->use_shell_protocol, request->type_arg, request->escape_char,
                          request->command, output, serial);
}

int RemoteShellNew(int* shell_fd, bool use_shell_protocol, const std::string& type_arg, char escape_char,
                   const std::string& command, std::string& output, const char* serial)
{
    if (*shell_fd > 0)
        return serve_shell(*shell_fd, {use_shell_protocol, type_arg, escape_char, command}, output);
    *shell_fd = open_kept_shell(ShellServiceString(use_shell_protocol, type_arg, command), serial);
    return kStatusSuccess;
}

int open_kept_shell(const std::string& service, const char* serial)
{
    std::string error;
    const int fd = adb_connect(service, serial, &error);
    return fd < 0 ? fd : own_descriptor(fd).Release();
}

int send_shell_command(TransportType transport, const char* serial, const std::string& command,
                       bool disable_shell_protocol, std::string& output, StandardStreamsCallbackInterface* sink,
                       std::chrono::milliseconds wait_limit)
{
    const Deadline deadline = std::chrono::steady_clock::now() + wait_limit;
    bool use_shell_protocol = false;
    for (bool waited = false;; waited = true) {
        if (const UniqueFd connection = open_command(serial, command, disable_shell_protocol, use_shell_protocol))
            return read_and_dump(connection.Get(), output, use_shell_protocol, sink);

        if (waited)
            std::this_thread::sleep_for(kRetryPause);
        std::fputs("- waiting for device -\n", stderr);
        if (!wait_for_device("wait-for-device", transport, serial, deadline))
            return kStatusFailure;
    }
}
