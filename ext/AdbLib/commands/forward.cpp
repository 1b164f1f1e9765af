#include "commands/forward.h"

#include "base/adb_utils.h"
#include "commands/help.h"
#include "commands/host_commands.h"
#include "commands/status.h"
#include "commands/streams.h"
#include "protocol/adb_client.h"
#include "protocol/adb_io.h"

namespace {

std::string request_for(const CommandLine& line, const std::string& command)
{
    if (line.words[0] == "reverse")
        return "reverse:" + command;
    return format_host_command(command.c_str(), line.transport, line.Serial());
}

int change_forwards(const CommandLine& line, const std::string& command, std::string& output)
{
    std::string error;
    const UniqueFd connection = open_service(request_for(line, command), line.Serial(), &error);
    if (!connection || !adb_status(connection.Get(), &error))
        return report_error(error, output);

    // Only sent if the server had to choose the port.
    std::string port;
    if (ReadProtocolString(connection.Get(), &port, &error) && !port.empty())
        print(port + "\n");
    ReadOrderlyShutdown(connection.Get());
    return kStatusSuccess;
}

/// The two targets are the line's last words.
int add_forward(const CommandLine& line, const std::string& command, std::string& output)
{
    const std::string& source = line.words[line.words.size() - 2];
    const std::string& destination = line.words.back();
    std::string error;
    if (!forward_targets_are_valid(source, destination, &error))
        return report_error(error);
    return change_forwards(line, command + source + ";" + destination, output);
}

} // namespace

int forward_ports(const CommandLine& line, std::string& output)
{
    const std::string& first = line.words[1];
    const size_t further = line.words.size() - 2;

    if (first == "--list")
        return further == 0 ? adb_query_command(request_for(line, "list-forward"), output, line.Serial()) : usage();
    if (first == "--remove-all")
        return further == 0 ? change_forwards(line, "killforward-all", output) : usage();
    if (first == "--remove")
        return further == 1 ? change_forwards(line, "killforward:" + line.words[2], output) : usage();
    if (first == "--no-rebind")
        return further == 2 ? add_forward(line, "forward:norebind:", output) : usage();
    return further == 1 ? add_forward(line, "forward:", output) : usage();
}
