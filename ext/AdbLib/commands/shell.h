#pragma once

#include "commands/streams.h"
#include "commands/words.h"
#include "protocol/transport_type.h"

#include <chrono>
#include <string>

inline constexpr const char* kShellServiceArgRaw = "raw";
inline constexpr const char* kShellServiceArgPty = "pty";
inline constexpr const char* kShellServiceArgShellProtocol = "v2";

constexpr std::chrono::seconds kDeviceWaitLimit{30};

/// The request that runs `command`, or with an empty one an interactive shell. `type_arg` may be empty.
std::string ShellServiceString(bool use_shell_protocol, const std::string& type_arg, const std::string& command);

/// The "shell" command. Gives the remote exit code, or 1 if the shell could not be set up.
int adb_shell(const Words& words, std::string& output, const char* serial);

/// Runs a shell, with the process's standard input forwarded to it, until the device ends the stream.
int RemoteShell(bool use_shell_protocol, const std::string& type_arg, char escape_char, const std::string& command,
                std::string& output, const char* serial);

/// The same two over a connection that the caller keeps. While `*shell_fd` is 0 or less, they only open the shell and
/// store the result there. Otherwise they serve that connection until it ends, and send no request.
int adb_shellnew(int* shell_fd, const Words& words, std::string& output, const char* serial);
int RemoteShellNew(int* shell_fd, bool use_shell_protocol, const std::string& type_arg, char escape_char,
                   const std::string& command, std::string& output, const char* serial);

/// Opens `service` for a caller that keeps the descriptor: above 0, or the negative result of `adb_connect`.
int open_kept_shell(const std::string& service, const char* serial);

/// Runs a command that gets no input; see `read_and_dump` for `output`, `sink` and the result. A device that cannot be
/// reached is waited for, and given up with status 1 after `wait_limit`.
int send_shell_command(TransportType transport, const char* serial, const std::string& command,
                       bool disable_shell_protocol, std::string& output,
                       StandardStreamsCallbackInterface* sink = &DEFAULT_STANDARD_STREAMS_CALLBACK,
                       std::chrono::milliseconds wait_limit = kDeviceWaitLimit);
