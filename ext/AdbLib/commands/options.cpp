#include "commands/options.h"

#include "base/socket_spec.h"
#include "base/string_utils.h"
#include "commands/help.h"
#include "commands/product_path.h"
#include "commands/status.h"
#include "protocol/adb_client.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace {

constexpr int kDefaultServerPort = 5037;
constexpr int kHighestPort = 65535;

using Text = std::optional<std::string>;

struct Settings {
    CommandLine line;
    Text host;
    Text port;
    Text socket_spec;
};

/// Where an option finds its value.
enum class Value {
    None,
    NextWord,
    NextWordOrGlued,
    NextWordOrGluedDigit,
};

struct Option {
    const char* name;
    Value value;
    bool (*apply)(Settings& settings, const std::string& value);
};

bool ignore(Settings&, const std::string&)
{
    return true;
}

bool check_reply_fd(Settings&, const std::string& number)
{
    constexpr int kDecimal = 10;
    if (_is_valid_ack_reply_fd(static_cast<int>(std::strtol(number.c_str(), nullptr, kDecimal))))
        return true;
    complain("adb: invalid reply fd \"%s\"\n", number.c_str());
    return false;
}

bool set_product(Settings&, const std::string& product)
{
    gProductOutPath = find_product_out_path(product);
    if (gProductOutPath.empty())
        complain("adb: could not resolve \"-p %s\"\n", product.c_str());
    return !gProductOutPath.empty();
}

bool set_serial(Settings& settings, const std::string& serial)
{
    settings.line.serial = serial;
    return true;
}

template <TransportType Transport>
bool set_transport(Settings& settings, const std::string&)
{
    settings.line.transport = Transport;
    return true;
}

bool set_listen_all(Settings&, const std::string&)
{
    gListenAll = 1;
    return true;
}

template <Text Settings::*Field>
bool set_text(Settings& settings, const std::string& value)
{
    settings.*Field = value;
    return true;
}

// The first four are the server's. We accept them, but are never the server.
constexpr Option kOptions[] = {
    {"server", Value::None, ignore},
    {"nodaemon", Value::None, ignore},
    {"fork-server", Value::None, ignore},
    {"--reply-fd", Value::NextWord, check_reply_fd},
    {"-p", Value::NextWordOrGlued, set_product},
    {"-s", Value::NextWordOrGluedDigit, set_serial},
    {"-d", Value::None, set_transport<TransportType_Usb>},
    {"-e", Value::None, set_transport<TransportType_Local>},
    {"-a", Value::None, set_listen_all},
    {"-H", Value::NextWordOrGlued, set_text<&Settings::host>},
    {"-P", Value::NextWordOrGlued, set_text<&Settings::port>},
    {"-L", Value::NextWord, set_text<&Settings::socket_spec>},
};

const Option* find_option(const std::string& word, AcceptedOptions accepted)
{
    for (const Option& option : kOptions) {
        const bool may_be_glued = option.value == Value::NextWordOrGlued || option.value == Value::NextWordOrGluedDigit;
        if (may_be_glued ? bridge::base::StartsWith(word, option.name) : word == option.name)
            return accepted == AcceptedOptions::All || option.apply == set_serial ? &option : nullptr;
    }
    return nullptr;
}

/// Moves `next` past the option that stands there, and past its value.
Text take_value(const Option& option, const Words& words, size_t& next)
{
    const std::string glued = words[next++].substr(std::string_view(option.name).size());
    if (option.value == Value::None)
        return "";
    if (glued.empty())
        return next < words.size() ? Text(words[next++]) : std::nullopt;
    if (option.value == Value::NextWordOrGluedDigit && (glued[0] < '0' || glued[0] > '9'))
        return std::nullopt;
    return glued;
}

bool read_options(const Words& words, AcceptedOptions accepted, Settings& settings)
{
    size_t next = 0;
    while (const Option* option = next < words.size() ? find_option(words[next], accepted) : nullptr) {
        const Text value = take_value(*option, words, next);
        if (!value || !option->apply(settings, *value))
            return false;
    }
    settings.line.words = words_after(words, next);
    return true;
}

Text given_or_environment(const Text& given, const char* variable)
{
    const char* value = std::getenv(variable);
    return given || !value ? given : value;
}

Text tcp_socket_spec(const Settings& settings)
{
    const Text host = given_or_environment(settings.host, "ANDROID_ADB_SERVER_ADDRESS");
    const std::string port_text = given_or_environment(settings.port, "ANDROID_ADB_SERVER_PORT").value_or("");
    int port = kDefaultServerPort;
    if (!port_text.empty() && !bridge::base::ParseInt(port_text, &port, 1, kHighestPort)) {
        complain("adb: Env var ANDROID_ADB_SERVER_PORT must be a positive number less than 65535. Got \"%s\"\n",
                 port_text.c_str());
        return std::nullopt;
    }
    return "tcp:" + (host ? *host + ":" : "") + std::to_string(port);
}

Text server_socket_spec(const Settings& settings)
{
    if (!settings.host && !settings.port) {
        if (Text spec = given_or_environment(settings.socket_spec, "ADB_SERVER_SOCKET"))
            return spec;
    } else if (settings.socket_spec) {
        complain("adb: -L is incompatible with -H or -P\n");
        return std::nullopt;
    }
    return tcp_socket_spec(settings);
}

bool choose_server(const Settings& settings)
{
    const Text spec = server_socket_spec(settings);
    if (!spec)
        return false;
    if (adb_set_socket_spec(spec->c_str()))
        return true;
    complain("adb: server socket specification is longer than %zu bytes\n", kMaxSocketSpecLength);
    return false;
}

} // namespace

std::optional<CommandLine> begin_command_line(const Words& words, AcceptedOptions accepted)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (const char* product_out = std::getenv("ANDROID_PRODUCT_OUT"))
        gProductOutPath = product_out;

    Settings settings;
    if (!read_options(words, accepted, settings)) {
        help();
        return std::nullopt;
    }
    if (!choose_server(settings))
        return std::nullopt;

    CommandLine& line = settings.line;
    if (line.transport == TransportType_Any)
        line.serial = given_or_environment(line.serial, "ANDROID_SERIAL");
    adb_set_transport(line.transport, line.Serial());
    return std::move(line);
}

bool _is_valid_ack_reply_fd(int fd)
{
    return fd > STDERR_FILENO;
}
