#include "commands/device_commands.h"

#include "base/adb_utils.h"
#include "base/child_process.h"
#include "commands/shell.h"
#include "commands/status.h"
#include "commands/streams.h"
#include "commands/terminal.h"

#include <cstdlib>
#include <thread>

#include <sys/socket.h>

namespace {

constexpr size_t kRootReplyLimit = 256;
constexpr std::chrono::milliseconds kDaemonRestartPause{3};

bool copy_standard_input(int connection)
{
    if (!stdin_is_usable()) {
        errno = EBADF;
        return false;
    }
    return copy_to_file(STDIN_FILENO, connection) && shutdown(connection, SHUT_WR) == 0 && discard_rest(connection);
}

} // namespace

int adb_connect_command(const std::string& service, std::string& output, const char* serial)
{
    std::string error;
    const UniqueFd connection = open_service(service, serial, &error);
    if (!connection)
        return report_error(error);
    read_and_dump(connection.Get(), output, false, &DEFAULT_STANDARD_STREAMS_CALLBACK);
    return kStatusSuccess;
}

int run_named_service(const CommandLine& line, std::string& output)
{
    const std::string argument = line.words.size() > 1 ? line.words[1] : "";
    return adb_connect_command(line.words[0] + ":" + argument, output, line.Serial());
}

int reboot_bootloader(const CommandLine& line, std::string& output)
{
    return adb_connect_command("reboot:bootloader", output, line.Serial());
}

int list_debuggable(const CommandLine& line, std::string& output)
{
    return adb_connect_command(line.words[0], output, line.Serial());
}

int exec_command(const Words& words, const char* serial)
{
    if (words.size() < 2)
        return complain("Usage: adb %s command\n", words[0].c_str());

    std::string error;
    const std::string service = "exec:" + words[1] + quoted_arguments(words_after(words, 2));
    if (const UniqueFd connection = open_service(service, serial, &error)) {
        const int fd = connection.Get();
        if (words[0] == "exec-in" ? copy_standard_input(fd) : copy_to_file(fd, STDOUT_FILENO))
            return kStatusSuccess;
        error = perror_str("copy failed");
    }
    report_error(error);
    return kStatusTransferFailure;
}

int logcat(TransportType transport, const char* serial, const Words& words, std::string& output)
{
    const char* tags = std::getenv("ANDROID_LOG_TAGS");
    std::string command = "export ANDROID_LOG_TAGS=" + escape_arg(tags ? tags : "") + "; exec logcat";
    if (words[0] == "longcat")
        command += " -v long";
    return send_shell_command(transport, serial, command + quoted_arguments(words_after(words, 1)), true, output);
}

int ppp(const Words& words, const char* serial)
{
    if (words.size() < 2)
        return complain("usage: adb %s <adb service name> [ppp opts]\n", words[0].c_str());

    std::string error;
    const UniqueFd connection = open_service(words[1], serial, &error);
    if (!connection)
        return complain("Error: Could not open adb service: %s. Error: %s\n", words[1].c_str(), error.c_str());

    ChildCommand daemon;
    daemon.program = "pppd";
    daemon.arguments = words_after(words, 2);
    daemon.arguments.insert(daemon.arguments.begin(), daemon.program);
    daemon.stdin_fd = daemon.stdout_fd = connection.Get();
    daemon.exec_failure_prefix = "execing pppd: ";
    return start_child(daemon) ? kStatusSuccess : complain("%s\n", perror_str("from fork()").c_str());
}

bool adb_root(const char* command, const char* serial)
{
    std::string error;
    const UniqueFd connection = open_service(std::string(command) + ":", serial, &error);
    if (!connection) {
        complain("adb: unable to connect for %s: %s\n", command, error.c_str());
        return false;
    }

    std::string reply;
    if (!read_at_most(connection.Get(), kRootReplyLimit, &reply))
        return false;
    if (reply.size() == kRootReplyLimit) {
        complain("adb: unexpected output length for %s\n", command);
        return false;
    }

    print(reply);
    if (reply.empty() || reply.find("restarting") != std::string::npos)
        std::this_thread::sleep_for(kDaemonRestartPause);
    return true;
}
