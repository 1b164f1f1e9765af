#include "commands/host_commands.h"

#include "commands/device_commands.h"
#include "commands/help.h"
#include "commands/status.h"
#include "commands/streams.h"
#include "protocol/adb_client.h"
#include "protocol/adb_io.h"

int adb_query_command(const std::string& request, std::string& output, const char* serial)
{
    std::string error;
    if (!adb_query(request, &output, &error, serial))
        return report_error(error);
    print(output + "\n");
    return kStatusSuccess;
}

int list_devices(const CommandLine& line, std::string& output)
{
    const bool detailed = line.words.size() == 2 && line.words[1] == "-l";
    if (line.words.size() > 1 && !detailed)
        return complain("Usage: adb devices [-l]\n");
    print("List of devices attached\n");
    return adb_query_command("host:" + line.words[0] + (detailed ? "-l" : ""), output, line.Serial());
}

int track_devices(const CommandLine& line, std::string& output)
{
    return adb_connect_command("host:track-devices", output, line.Serial());
}

int connect_device(const CommandLine& line, std::string& output)
{
    if (line.words.size() != 2)
        return complain("Usage: adb connect <host>[:<port>]\n");
    return adb_query_command("host:connect:" + line.words[1], output, line.Serial());
}

int disconnect_device(const CommandLine& line, std::string& output)
{
    if (line.words.size() > 2)
        return complain("Usage: adb disconnect [<host>[:<port>]]\n");
    const std::string target = line.words.size() == 2 ? line.words[1] : "";
    return adb_query_command("host:disconnect:" + target, output, line.Serial());
}

int reconnect(const CommandLine& line, std::string& output)
{
    if (line.words.size() == 1)
        return adb_query_command("host:reconnect", output, line.Serial());
    if (line.words[1] == "offline")
        return adb_query_command("host:reconnect-offline", output, line.Serial());
    if (line.words[1] != "device")
        return usage();

    std::string error;
    return open_service("reconnect", line.Serial(), &error) ? kStatusSuccess : report_error(error);
}

int query_device(const CommandLine& line, std::string& output)
{
    const std::string request = format_host_command(line.words[0].c_str(), line.transport, line.Serial());
    return adb_query_command(request, output, line.Serial());
}

int list_features(const CommandLine& line, std::string&)
{
    FeatureSet features;
    std::string error;
    if (!adb_get_feature_set(&features, &error, line.Serial()))
        return report_error(error);
    for (const std::string& feature : features) {
        if (CanUseFeature(features, feature))
            print(feature + "\n");
    }
    return kStatusSuccess;
}

int start_server(const CommandLine& line, std::string&)
{
    std::string error;
    const int result = adb_connect(kStartServerService, line.Serial(), &error);
    if (result < 0)
        report_error(error);
    return result;
}

int kill_server(const CommandLine& line, std::string&)
{
    std::string error;
    const int result = _adb_connect("host:kill", line.Serial(), &error);
    if (result == kServerUnreachable) {
        complain("* server not running *\n");
        return kStatusSuccess;
    }
    if (result < 0)
        return report_error(error);

    const UniqueFd connection(result);
    ReadOrderlyShutdown(connection.Get());
    return kStatusSuccess;
}
