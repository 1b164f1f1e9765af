#pragma once

#include "commands/words.h"
#include "protocol/transport_type.h"

#include <optional>
#include <string>

/// The device that a command line chose, and the command that follows its options.
struct CommandLine {
    TransportType transport = TransportType_Any;
    std::optional<std::string> serial;
    Words words;

    /// Null if no serial was given.
    const char* Serial() const { return serial ? serial->c_str() : nullptr; }
};

enum class AcceptedOptions {
    All,
    SerialOnly,
};

/// Readies the calling thread for a command line: reads the leading options and the environment, and stores the
/// settings that follow from them. Also has the process ignore SIGPIPE. No result, after a message or the help text,
/// if a setting is wrong.
std::optional<CommandLine> begin_command_line(const Words& words, AcceptedOptions accepted);

bool _is_valid_ack_reply_fd(int fd);
