#pragma once

#include "commands/options.h"

#include <string>

/// "forward" and "reverse", with at least one further word. "--list" replaces `output`; any other request that the
/// server fails appends its error line.
int forward_ports(const CommandLine& line, std::string& output);
