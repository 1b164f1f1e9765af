#pragma once

// The commands that come down to one service of the device.

#include "commands/options.h"

#include <string>

/// Opens `service`, appends its whole stream to `output` and prints it.
int adb_connect_command(const std::string& service, std::string& output, const char* serial);

/// The service that has the command's own name, with the next word, if any, as its argument.
int run_named_service(const CommandLine& line, std::string& output);

int reboot_bootloader(const CommandLine& line, std::string& output);

/// "jdwp" and "track-jdwp".
int list_debuggable(const CommandLine& line, std::string& output);

/// "exec-in" and "exec-out". Both run until the device ends the stream.
int exec_command(const Words& words, const char* serial);

/// Also "lolcat" and "longcat". Runs until the device ends the stream.
int logcat(TransportType transport, const char* serial, const Words& words, std::string& output);

/// Hands the service to a "pppd", which is left running.
int ppp(const Words& words, const char* serial);

/// `command` is "root" or "unroot". Prints the device's reply.
bool adb_root(const char* command, const char* serial);
