#pragma once

// The device layer's side of the debug bridge: building command lines and reading their output.

#include "RegHelp.h"

#include <string>
#include <string_view>
#include <vector>

/// `value` as one word of a debug-bridge command line.
std::string QuoteForCommandLine(const std::string& value);

/// `value` as one word of a command line that also reaches the phone's shell as one argument, with nothing expanded.
std::string QuoteForPhoneShell(const std::string& value);

/// Runs one command line and gives the output of that line alone.
std::string RunBridge(const std::string& commandLine);

/// The same for the phone `serial`.
std::string RunOnPhone(const std::string& serial, const std::string& command);

/// Starts "package/activity" and gives what the phone printed, on its error stream as well as on its output.
std::string StartActivity(const std::string& serial, const std::string& component);

/// Whether `text` occurs in `output`, in whatever letter case.
bool Mentions(const std::string& output, const char* text);

/// Whether a line of `output` holds `text` alone, white space and letter case aside. The package manager's verdict
/// "Success" is such a line: its output also echoes the package's path, and failure texts can hold the word
/// ("Unsuccessful"), so that the word found anywhere proves nothing.
bool HasOwnLine(std::string_view output, std::string_view text);

/// Appends the phones that the debug bridge lists.
void InterGetAdbDevice(std::vector<ADBFindDeviceStr>& list);
