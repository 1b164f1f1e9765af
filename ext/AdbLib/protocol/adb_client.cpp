#include "protocol/adb_client.h"

#include "UniqueFd.h"
#include "base/adb_utils.h"
#include "base/socket_spec.h"
#include "base/string_utils.h"
#include "base/stringprintf.h"
#include "protocol/adb_io.h"
#include "protocol/server_launch.h"

#include <korvex/Export.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using bridge::base::StringPrintf;

KORVEX_EXPORT thread_local char __adb_server_socket_spec[kMaxSocketSpecLength + 1] = "tcp:5037";

namespace {

constexpr std::chrono::milliseconds kServerStartPause(3);
constexpr size_t kStatusSize = 4;

thread_local TransportType __adb_transport = TransportType_Any;

bool send_request(int fd, const std::string& request, std::string* error)
{
    if (SendProtocolString(fd, request))
        return true;
    *error = perror_str("write failure during connection");
    return false;
}

const char* transport_request(TransportType type)
{
    switch (type) {
    case TransportType_Usb:
        return "host:transport-usb";
    case TransportType_Local:
        return "host:transport-local";
    case TransportType_Any:
        return "host:transport-any";
    default:
        return "host:???";
    }
}

bool is_for_device(const std::string& service)
{
    return !bridge::base::StartsWith(service, "host") || service == "host:reconnect";
}

bool switch_socket_transport(int fd, const char* serial, std::string* error)
{
    if (!serial && __adb_transport == TransportType_Host)
        return true;
    const std::string request = serial ? std::string("host:transport:") + serial : transport_request(__adb_transport);
    return send_request(fd, request, error) && adb_status(fd, error);
}

bool read_last_reply(int fd, std::string* reply, std::string* error)
{
    if (!ReadProtocolString(fd, reply, error))
        return false;
    ReadOrderlyShutdown(fd);
    return true;
}

// Any version will do, as long as it is one.
bool read_version(int fd, std::string* error)
{
    std::string reply;
    if (!read_last_reply(fd, &reply, error))
        return false;
    unsigned version = 0;
    if (std::sscanf(reply.c_str(), "%04x", &version) == 1)
        return true;
    *error = StringPrintf("cannot parse version string: %s", reply.c_str());
    return false;
}

// This and the next give 0 if the request may go ahead, and otherwise its result.
int start_server(std::string* error)
{
    if (!is_local_socket_spec(__adb_server_socket_spec)) {
        std::fputs("** Cannot start server on remote host\n", stderr);
        return kServerUnreachable;
    }

    std::printf("* daemon not running. starting it now at %s *\n", __adb_server_socket_spec);
    if (launch_server(__adb_server_socket_spec) != 0) {
        std::fputs("* failed to start daemon *\n", stderr);
        *error = "cannot connect to daemon";
        return kRequestFailed;
    }
    std::fputs("* daemon started successfully *\n", stdout);
    std::this_thread::sleep_for(kServerStartPause);
    return 0;
}

int ensure_server(const std::string& service, const char* serial, std::string* error)
{
    const UniqueFd probe(_adb_connect("host:version", serial, error));
    std::printf("adb_connect: service %s\n", service.c_str());
    if (probe.Get() == kServerUnreachable)
        return start_server(error);

    // A server too old to know the probe still serves.
    const bool usable = probe ? read_version(probe.Get(), error) : *error == "unknown host service";
    return usable ? 0 : kRequestFailed;
}

} // namespace

bool adb_set_socket_spec(const char* spec)
{
    const size_t length = std::strlen(spec);
    if (length > kMaxSocketSpecLength)
        return false;
    std::memcpy(__adb_server_socket_spec, spec, length + 1);
    std::printf("test----------------------------,1 %s\n", __adb_server_socket_spec);
    return true;
}

void adb_set_transport(TransportType type, const char*)
{
    __adb_transport = type;
}

void adb_get_transport(TransportType* type, const char**)
{
    if (type)
        *type = __adb_transport;
}

int _adb_connect(const std::string& service, const char* serial, std::string* error)
{
    std::printf("_adb_connect: %s, __adb_server_socket_spec:%s, __adb_serial:%s\n", service.c_str(),
                __adb_server_socket_spec, serial ? serial : "(null)");
    if (service.empty() || service.size() > MAX_PAYLOAD_V1) {
        *error = StringPrintf("bad service name length (%zu)", service.size());
        return kRequestFailed;
    }

    std::string reason;
    UniqueFd fd(socket_spec_connect(__adb_server_socket_spec, &reason));
    if (!fd) {
        *error = StringPrintf("cannot connect to daemon at %s: %s", __adb_server_socket_spec, reason.c_str());
        return kServerUnreachable;
    }

    if (is_for_device(service) && !switch_socket_transport(fd.Get(), serial, error))
        return kRequestFailed;
    if (!send_request(fd.Get(), service, error))
        return kRequestFailed;
    // A device that is told to reconnect drops the link before it can answer.
    if (service != "reconnect" && !adb_status(fd.Get(), error))
        return kRequestFailed;
    return fd.Release();
}

int adb_connect(const std::string& service, const char* serial, std::string* error)
{
    const int refusal = ensure_server(service, serial, error);
    if (refusal != 0 || service == kStartServerService)
        return refusal;

    const int fd = _adb_connect(service, serial, error);
    if (fd == kServerUnreachable)
        std::fputs("** daemon still not running\n", stderr);
    return fd;
}

bool adb_status(int fd, std::string* error)
{
    std::string status(kStatusSize, '\0');
    if (!ReadFdExactly(fd, status.data(), status.size()))
        *error = perror_str("protocol fault (couldn't read status)");
    else if (status == kStatusOkay)
        return true;
    else if (status == kStatusFail)
        ReadProtocolString(fd, error, error);
    else
        *error =
            StringPrintf("protocol fault (status %02x %02x %02x %02x?!)", status[0], status[1], status[2], status[3]);
    return false;
}

bool adb_command(const std::string& service, const char* serial)
{
    std::string error;
    const UniqueFd fd(adb_connect(service, serial, &error));
    if (!fd || !adb_status(fd.Get(), &error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return false;
    }
    ReadOrderlyShutdown(fd.Get());
    return true;
}

bool adb_query(const std::string& service, std::string* result, std::string* error, const char* serial)
{
    const UniqueFd fd(adb_connect(service, serial, error));
    if (!fd)
        return false;
    result->clear();
    return read_last_reply(fd.Get(), result, error);
}

std::string format_host_command(const char* command, TransportType type, const char* serial)
{
    if (serial)
        return StringPrintf("host-serial:%s:%s", serial, command);
    const char* prefix = type == TransportType_Usb ? "host-usb" : type == TransportType_Local ? "host-local" : "host";
    return StringPrintf("%s:%s", prefix, command);
}

bool adb_get_feature_set(FeatureSet* feature_set, std::string* error, const char* serial)
{
    std::string reply;
    const bool answered = adb_query(format_host_command("features", __adb_transport, serial), &reply, error, serial);
    *feature_set = answered ? StringToFeatureSet(reply) : FeatureSet();
    return answered;
}
