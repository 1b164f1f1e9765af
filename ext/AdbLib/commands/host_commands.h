#pragma once

// The commands that the server answers itself.

#include "commands/options.h"

#include <string>

/// Has the server's reply replace `output`, and prints it. A refused request leaves `output` as it is.
int adb_query_command(const std::string& request, std::string& output, const char* serial);

/// "devices", and our two private requests of the same form.
int list_devices(const CommandLine& line, std::string& output);

int track_devices(const CommandLine& line, std::string& output);
int connect_device(const CommandLine& line, std::string& output);
int disconnect_device(const CommandLine& line, std::string& output);
int reconnect(const CommandLine& line, std::string& output);

/// "get-state", "get-serialno" and "get-devpath".
int query_device(const CommandLine& line, std::string& output);

int list_features(const CommandLine& line, std::string& output);
int start_server(const CommandLine& line, std::string& output);
int kill_server(const CommandLine& line, std::string& output);
