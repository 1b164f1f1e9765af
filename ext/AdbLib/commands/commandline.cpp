#include "commands/commandline.h"

#include "auth/keygen.h"
#include "base/string_utils.h"
#include "commands/backup.h"
#include "commands/bugreport.h"
#include "commands/device_commands.h"
#include "commands/device_wait.h"
#include "commands/emulator_console.h"
#include "commands/file_commands.h"
#include "commands/forward.h"
#include "commands/help.h"
#include "commands/host_commands.h"
#include "commands/options.h"
#include "commands/packages.h"
#include "commands/shell.h"
#include "commands/sideload.h"
#include "commands/status.h"
#include "protocol/adb_version.h"

#include <cstdint>

namespace {

using Handler = int (*)(const CommandLine& line, std::string& output);

template <int (*Function)(TransportType, const char*, const Words&, std::string&)>
int with_output(const CommandLine& line, std::string& output)
{
    return Function(line.transport, line.Serial(), line.words, output);
}

template <int (*Function)(const Words&, const char*)>
int without_output(const CommandLine& line, std::string&)
{
    return Function(line.words, line.Serial());
}

int shell(const CommandLine& line, std::string& output)
{
    return adb_shell(line.words, output, line.Serial());
}

int sideload(const CommandLine& line, std::string&)
{
    return status_of(adb_sideload_host(line.words[1].c_str(), line.Serial()) == kStatusSuccess);
}

int root(const CommandLine& line, std::string&)
{
    return status_of(adb_root(line.words[0].c_str(), line.Serial()));
}

int bugreport(const CommandLine& line, std::string& output)
{
    return Bugreport().DoIt(line.transport, line.Serial(), line.words, output);
}

int keygen(const CommandLine& line, std::string&)
{
    return adb_auth_keygen(line.words[1].c_str());
}

int show_help(const CommandLine&, std::string&)
{
    help();
    return kStatusSuccess;
}

int show_version(const CommandLine&, std::string&)
{
    print(adb_version());
    return kStatusSuccess;
}

struct Command {
    const char* name;
    Handler run;

    /// How many words may follow the name. Any other number gets the help text.
    size_t fewest_arguments = 0;
    size_t most_arguments = SIZE_MAX;
};

constexpr Command kCommands[] = {
    {"devices", list_devices},
    {"KorvexAdb", list_devices},
    {"KorvexAdbClose", list_devices},
    {"connect", connect_device},
    {"disconnect", disconnect_device},
    {"emu", without_output<adb_send_emulator_command>},
    {"shell", shell},
    {"exec-in", without_output<exec_command>},
    {"exec-out", without_output<exec_command>},
    {"kill-server", kill_server},
    {"sideload", sideload, 1, 1},
    {"tcpip", run_named_service, 1},
    {"remount", run_named_service},
    {"reboot", run_named_service},
    {"reboot-bootloader", reboot_bootloader},
    {"usb", run_named_service},
    {"disable-verity", run_named_service},
    {"enable-verity", run_named_service},
    {"root", root},
    {"unroot", root},
    {"bugreport", bugreport},
    {"forward", forward_ports, 1},
    {"reverse", forward_ports, 1},
    {"ls", without_output<list_folder>, 1, 1},
    {"push", without_output<push_files>},
    {"pull", without_output<pull_files>},
    {"install", with_output<install_app_legacy>, 1},
    {"install-multiple", with_output<install_multiple_app>, 1},
    {"uninstall", with_output<uninstall_app_legacy>, 1},
    {"sync", without_output<sync_partitions>},
    {"get-state", query_device},
    {"get-serialno", query_device},
    {"get-devpath", query_device},
    {"logcat", with_output<logcat>},
    {"lolcat", with_output<logcat>},
    {"longcat", with_output<logcat>},
    {"ppp", without_output<ppp>},
    {"start-server", start_server},
    {"backup", without_output<backup>},
    {"restore", without_output<restore>},
    {"keygen", keygen, 1},
    {"jdwp", list_debuggable},
    {"track-jdwp", list_debuggable},
    {"track-devices", track_devices},
    {"help", show_help},
    {"/?", show_help},
    {"version", show_version},
    {"features", list_features},
    {"reconnect", reconnect, 0, 1},
};

int dispatch(const CommandLine& line, std::string& output)
{
    const size_t arguments = line.words.size() - 1;
    for (const Command& command : kCommands) {
        if (line.words[0] == command.name && arguments >= command.fewest_arguments &&
            arguments <= command.most_arguments)
            return command.run(line, output);
    }
    return usage();
}

} // namespace

int adb_commandline(const Words& words, std::string& output)
{
    std::optional<CommandLine> line = begin_command_line(words, AcceptedOptions::All);
    if (!line)
        return kStatusFailure;
    if (line->words.empty())
        return usage();

    if (bridge::base::StartsWith(line->words[0], "wait-for-")) {
        if (!wait_for_device(line->words[0].c_str(), line->transport, line->Serial()))
            return kStatusFailure;
        line->words = words_after(line->words, 1);
    }
    return line->words.empty() ? kStatusSuccess : dispatch(*line, output);
}
