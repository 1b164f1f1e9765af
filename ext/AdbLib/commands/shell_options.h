#pragma once

#include "commands/words.h"

#include <optional>
#include <string>

/// What a "shell" command asks for.
struct ShellRequest {
    bool use_shell_protocol;
    std::string type_arg; ///< Empty without the shell protocol.
    char escape_char;
    std::string command; ///< Empty for an interactive shell.
};

/// Reads the options and the command after "shell". No result, and a message on standard error, if they are wrong or
/// ask for more than the device can do. "-n" takes effect here, for the whole process.
std::optional<ShellRequest> parse_shell_request(const Words& words, bool device_has_shell_protocol);
