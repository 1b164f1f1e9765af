#pragma once

#include <korvex/Export.h>

#include <string>

/// Runs one debug-bridge command line, such as `-s SERIAL shell ls`, and blocks until it has ended. Any thread may
/// call, several at once. Never throws.
///
/// The line is split into at most ten words as a shell would split it, but nothing is expanded. `output` is never
/// cleared: a host query replaces it with the server's reply, a streamed service appends what the device printed, and a
/// forward or shell that cannot be set up appends "error: " and the reason. The command's status is not reported.
KORVEX_EXPORT void ExecuteADBCommand(const std::string& commandLine, std::string& output);

/// Types into a device's shell that stays open between calls. Never throws.
///
/// The text `shell` or `-s SERIAL shell`, without a line feed, opens the connection and stores its descriptor in
/// `*shellFd`, after closing the one that was there; 0 or less stands for none. Of any other text the first line is
/// split into words as above and written to that connection. Reading the shell's answers and closing the descriptor are
/// up to the caller, so `output` is never touched.
KORVEX_EXPORT void ExecuteADBCommandNew(int* shellFd, const std::string& commandLine, std::string& output);
