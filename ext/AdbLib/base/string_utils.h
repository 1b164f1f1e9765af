#pragma once

// White space and letter case are those of ASCII.

#include <climits>
#include <string>
#include <vector>

namespace bridge::base {

/// The pieces between any of the characters of `delimiters`, empty ones included, so at least one.
std::vector<std::string> Split(const std::string& s, const std::string& delimiters);

std::string Trim(const std::string& s);

bool StartsWith(const std::string& s, const char* prefix);
bool StartsWithIgnoreCase(const std::string& s, const char* prefix);
bool EndsWith(const std::string& s, const char* suffix);
bool EndsWithIgnoreCase(const std::string& s, const char* suffix);

/// The whole text must be one number from `min` to `max`: hexadecimal after "0x", otherwise decimal, for which leading
/// white space and a sign are allowed. `*out` is written only on success.
bool ParseInt(const char* s, int* out, int min = INT_MIN, int max = INT_MAX);
bool ParseInt(const std::string& s, int* out, int min = INT_MIN, int max = INT_MAX);

/// The elements and the separator may be anything that can be appended to a string.
template <class Container, class Separator>
std::string Join(const Container& elements, const Separator& separator)
{
    std::string joined;
    bool first = true;
    for (const auto& element : elements) {
        if (!first)
            joined += separator;
        joined += element;
        first = false;
    }
    return joined;
}

} // namespace bridge::base
