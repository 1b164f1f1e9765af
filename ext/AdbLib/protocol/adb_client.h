#pragma once

// Requests to the debug-bridge server, each on a connection of its own. They block without a time limit. A null
// `serial` names no device, which leaves the choice to the transport type.
//
// The socket specification and the transport type are kept per thread: a command line runs on its caller's thread
// and sets both before its first request.

#include "protocol/feature_set.h"
#include "protocol/transport_type.h"

#include <cstddef>
#include <string>

/// What the connecting functions give in place of a descriptor.
constexpr int kRequestFailed = -1;
constexpr int kServerUnreachable = -2;

constexpr size_t kMaxSocketSpecLength = 99;

/// The one service for which `adb_connect` gives no connection.
inline constexpr const char* kStartServerService = "host:start-server";

/// "tcp:5037" until it is set. False, with nothing stored or printed, if `spec` is over kMaxSocketSpecLength.
bool adb_set_socket_spec(const char* spec);

/// TransportType_Any until it is set. The serial is neither stored nor given back: each request names its own.
void adb_set_transport(TransportType type, const char* serial);
void adb_get_transport(TransportType* type, const char** serial);

/// Opens `service` on a server that is already running. Gives a socket that the caller owns, or one of the two
/// negative results above with `*error` set.
int _adb_connect(const std::string& service, const char* serial, std::string* error);

/// As `_adb_connect`, but starts the server if none answers on this machine. For kStartServerService success is 0,
/// which is not a descriptor to close.
int adb_connect(const std::string& service, const char* serial, std::string* error);

/// Reads one status. False for anything but "OKAY", with the server's reason or a protocol fault in `*error`.
bool adb_status(int fd, std::string* error);

/// A request that is answered by a further status alone. A failure is printed on standard error.
bool adb_command(const std::string& service, const char* serial);

/// A request that is answered by one text. `*result` is untouched unless the server accepts the request.
bool adb_query(const std::string& service, std::string* result, std::string* error, const char* serial);

/// The host request that applies `command` to the device `serial`, or without one to the devices of `type`.
std::string format_host_command(const char* command, TransportType type, const char* serial);

/// `*feature_set` is empty on failure.
bool adb_get_feature_set(FeatureSet* feature_set, std::string* error, const char* serial);
