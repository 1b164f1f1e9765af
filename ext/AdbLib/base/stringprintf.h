#pragma once

// printf into strings of any length, always by the rules of the "C" locale. errno is kept.

#include <cstdarg>
#include <string>

namespace bridge::base {

[[gnu::format(printf, 1, 2)]] std::string StringPrintf(const char* format, ...);
[[gnu::format(printf, 2, 3)]] void StringAppendF(std::string* dst, const char* format, ...);

/// Appends nothing if the text cannot be formatted.
[[gnu::format(printf, 2, 0)]] void StringAppendV(std::string* dst, const char* format, va_list ap);

} // namespace bridge::base
