#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Letter case without the process's locale, under which "I" need not lower to "i". Only A to Z change.

template <class Char>
constexpr Char AsciiLower(Char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class Char>
std::basic_string<Char> AsciiLower(std::basic_string<Char> text)
{
    for (Char& c : text)
        c = AsciiLower(c);
    return text;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

/// Whether `text` holds nothing but spaces, tabs and line ends, as a reply that says nothing may.
inline bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}
