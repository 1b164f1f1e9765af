#pragma once

#include <string>

/// Starts "Tavrosd" from the working directory and does not wait for it to listen; it finds its port by itself.
/// 0 if a process was started, even if it then finds no such file; otherwise -1.
int launch_server(const std::string& socket_spec);
