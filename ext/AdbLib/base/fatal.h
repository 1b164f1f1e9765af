#pragma once

#include <stdexcept>

/// Unwinds to the start of the command line, or of the thread, that cannot go on. It has been reported already.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Prints "error: " and the message on standard error, then throws FatalError: the process is not ours to end.
[[noreturn, gnu::format(printf, 1, 2)]] void fatal(const char* format, ...);

/// As `fatal`, with the text for errno after the message.
[[noreturn, gnu::format(printf, 1, 2)]] void fatal_errno(const char* format, ...);
