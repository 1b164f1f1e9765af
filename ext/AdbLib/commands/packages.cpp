#include "commands/packages.h"

#include "base/adb_utils.h"
#include "base/string_utils.h"
#include "base/stringprintf.h"
#include "base/sysdeps.h"
#include "commands/shell.h"
#include "commands/status.h"
#include "commands/streams.h"
#include "protocol/adb_client.h"
#include "sync/file_sync_client.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

using bridge::base::StringPrintf;

namespace {

constexpr char DATA_DEST[] = "/data/local/tmp/%s";
constexpr char SD_DEST[] = "/sdcard/tmp/%s";
constexpr size_t kStatusBufferSize = 8192;

constexpr char kKeepDataNotice[] =
    "The -k option uninstalls the application while retaining the data/cache.\n"
    "At the moment, there is no way to remove the remaining data.\n"
    "You will have to reinstall the application with the same signature, and fully uninstall it.\n"
    "If you truly wish to continue, execute 'adb shell %s uninstall -k'%s";

bool is_package(const std::string& word)
{
    return bridge::base::EndsWithIgnoreCase(word, ".apk");
}

bool has_option(const Words& words, const char* option)
{
    return std::find(words.begin() + 1, words.end(), option) != words.end();
}

int no_package()
{
    return complain("No APK file on command line\n");
}

std::optional<std::uint64_t> file_size(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? std::optional<std::uint64_t>(status.st_size) : std::nullopt;
}

/// The device hands the request to its shell, which must not make anything of a file's name.
std::string quoted_if_need_be(const std::string& word)
{
    constexpr char kPlain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-+.,:=@%";
    return word.find_first_not_of(kPlain) == std::string::npos ? word : escape_arg(word);
}

/// What the package service answers. No result stands for a failure at our end, which has been reported.
using Reply = std::optional<std::string>;

bool is_success(const std::string& reply)
{
    return bridge::base::StartsWith(reply, "Success");
}

std::string read_reply(int connection)
{
    char reply[kStatusBufferSize];
    read_status_line(connection, reply, sizeof reply);
    return reply;
}

UniqueFd open_step(const char* step, const std::string& service, const char* serial)
{
    std::string error;
    UniqueFd connection = open_service(service, serial, &error);
    if (!connection)
        complain("Connect error for %s: %s\n", step, error.c_str());
    return connection;
}

Reply ask(const char* step, const std::string& service, const char* serial)
{
    const UniqueFd connection = open_step(step, service, serial);
    return connection ? Reply(read_reply(connection.Get())) : std::nullopt;
}

/// Copies a file into the service that `service_for_size` names. A copy that breaks off is never a success.
Reply stream_package(const std::string& path, const std::function<std::string(std::uint64_t)>& service_for_size,
                     const char* serial)
{
    const std::optional<std::uint64_t> size = file_size(path);
    const UniqueFd file = size ? UniqueFd(adb_open(path.c_str(), O_RDONLY)) : UniqueFd();
    if (!size || !file) {
        complain("Failed to %s %s: %s\n", size ? "open" : "stat", path.c_str(), errno_text().c_str());
        return std::nullopt;
    }

    const UniqueFd connection = open_step("write", service_for_size(*size), serial);
    if (!connection)
        return std::nullopt;
    if (copy_to_file(file.Get(), connection.Get()))
        return read_reply(connection.Get());

    // A device that hung up may have said why; one that still waits for the rest must not be waited for.
    const std::string reason = errno_text() + "\n";
    adb_shutdown(connection.Get());
    const std::string reply = read_reply(connection.Get());
    return reply.empty() || is_success(reply) ? reason : reply;
}

/// The number between the last brackets of a successful reply.
std::optional<int> session_in(const std::string& reply)
{
    const size_t open = reply.rfind('[');
    const size_t close = reply.rfind(']');
    if (!is_success(reply) || close == std::string::npos || open > close)
        return std::nullopt;
    int id = 0;
    const auto result = std::from_chars(&reply[open + 1], &reply[close], id);
    return result.ec == std::errc() && id >= 0 ? std::optional(id) : std::nullopt;
}

/// Each step gives false after a message.
class InstallSession {
public:
    explicit InstallSession(const char* serial)
        : m_serial(serial), m_prefix(_use_legacy_install(serial) ? "exec:pm" : "exec:cmd package")
    {}

    bool Create(std::uint64_t total_size, const Words& options)
    {
        const std::string service = StringPrintf("%s install-create -S %lu", m_prefix, total_size);
        const Reply reply = ask("create", service + quoted_arguments(options), m_serial);
        const std::optional<int> id = reply ? session_in(*reply) : std::nullopt;
        if (reply && !id)
            complain("Failed to create session\n%s", reply->c_str());
        m_id = id.value_or(m_id);
        return id.has_value();
    }

    bool Write(size_t position, const std::string& path) const
    {
        const std::string name = quoted_if_need_be(std::to_string(position) + "_" + adb_basename(path));
        const auto service = [&](std::uint64_t size) {
            return StringPrintf("%s install-write -S %lu %d %s -", m_prefix, size, m_id, name.c_str());
        };
        const Reply reply = stream_package(path, service, m_serial);
        if (reply && !is_success(*reply))
            complain("Failed to write %s\n%s", path.c_str(), reply->c_str());
        return reply && is_success(*reply);
    }

    bool Finish(const char* verb) const
    {
        const Reply reply = ask("finalize", StringPrintf("%s install-%s %d", m_prefix, verb, m_id), m_serial);
        if (!reply)
            return false;
        if (!is_success(*reply))
            complain("Failed to finalize session\n");
        std::fputs(reply->c_str(), stderr);
        return is_success(*reply);
    }

private:
    const char* m_serial;
    const char* m_prefix;
    int m_id = -1;
};

} // namespace

int install_app_legacy(TransportType transport, const char* serial, const Words& words, std::string& output)
{
    Words command = words;
    const auto package = std::find_if(command.rbegin(), command.rend(), is_package);
    if (package == command.rend())
        return no_package();

    const std::string on_device =
        StringPrintf(has_option(words, "-s") ? SD_DEST : DATA_DEST, adb_basename(*package).c_str());
    int status = kStatusTransferFailure;
    if (do_sync_push({package->c_str()}, on_device.c_str(), serial)) {
        *package = on_device;
        status = pm_command(transport, serial, command, output);
    }
    delete_file(transport, serial, on_device, output);
    return status;
}

int uninstall_app_legacy(TransportType transport, const char* serial, const Words& words, std::string& output)
{
    if (!has_option(words, "-k"))
        return pm_command(transport, serial, words, output);
    print(StringPrintf(kKeepDataNotice, "pm", "\n."));
    return kStatusFailure;
}

int install_multiple_app(TransportType, const char* serial, const Words& words, std::string&)
{
    size_t first = words.size();
    std::uint64_t total_size = 0;
    while (first > 1 && is_package(words[first - 1]))
        total_size += file_size(words[--first]).value_or(0);
    if (first == words.size())
        return no_package();

    InstallSession session(serial);
    if (!session.Create(total_size, Words(words.begin() + 1, words.begin() + first)))
        return kStatusFailure;
    for (size_t position = first; position < words.size(); ++position) {
        if (!session.Write(position, words[position])) {
            session.Finish("abandon");
            return kStatusFailure;
        }
    }
    return status_of(session.Finish("commit"));
}

int install_app(TransportType, const char* serial, const Words& words, std::string&)
{
    const std::string& path = words.back();
    if (!is_package(path))
        return complain("Filename doesn't end .apk: %s\n", path.c_str());

    const std::string command = "exec:cmd package" + quoted_arguments(Words(words.begin(), words.end() - 1));
    const auto service = [&](std::uint64_t size) { return command + " -S " + std::to_string(size); };
    const Reply reply = stream_package(path, service, serial);
    if (!reply)
        return kStatusFailure;
    if (!is_success(*reply))
        return complain("Failed to install %s: %s", path.c_str(), reply->c_str());
    std::fputs(reply->c_str(), stderr);
    return kStatusSuccess;
}

int uninstall_app(TransportType transport, const char* serial, const Words& words, std::string& output)
{
    if (!has_option(words, "-k"))
        return send_shell_command(transport, serial, "cmd package" + quoted_arguments(words), false, output);
    print(StringPrintf(kKeepDataNotice, "cmd package", ".\n"));
    return kStatusFailure;
}

int pm_command(TransportType transport, const char* serial, const Words& words, std::string& output)
{
    return send_shell_command(transport, serial, "pm" + quoted_arguments(words), false, output);
}

int delete_file(TransportType transport, const char* serial, const std::string& path, std::string& output)
{
    return send_shell_command(transport, serial, "rm -f " + escape_arg(path), false, output);
}

bool _use_legacy_install(const char* serial)
{
    FeatureSet features;
    std::string error;
    if (!adb_get_feature_set(&features, &error, serial))
        report_error(error);
    return !CanUseFeature(features, kFeatureCmd);
}
