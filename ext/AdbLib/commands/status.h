#pragma once

// How a command ends: its status, and what it tells the user.

#include <string>
#include <string_view>

constexpr int kStatusSuccess = 0;
constexpr int kStatusFailure = 1;

/// The failure of those commands that move data.
constexpr int kStatusTransferFailure = -1;

constexpr int status_of(bool succeeded)
{
    return succeeded ? kStatusSuccess : kStatusFailure;
}

/// Prints on standard error and gives kStatusFailure.
[[gnu::format(printf, 1, 2)]] int complain(const char* format, ...);

/// Prints "error: " and the reason as a line on standard error, and gives kStatusFailure.
int report_error(const std::string& reason);

/// As above, and appends the same line to `output`.
int report_error(const std::string& reason, std::string& output);

/// Writes to standard output and flushes it. False if that fails.
bool print(std::string_view text);
