#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

/// 0 to 15 for a digit of either case, otherwise -1.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/// The number that the digits at the start of `text` spell; 0 if there are none.
constexpr unsigned int LeadingHexValue(std::string_view text)
{
    unsigned int value = 0;
    for (std::size_t i = 0; i < text.size() && HexDigitValue(text[i]) >= 0; ++i)
        value = value * 16 + HexDigitValue(text[i]);
    return value;
}

/// Writes two upper-case digits and no terminator. False if `out` is null or has no `room` for them.
constexpr bool WriteHexByte(unsigned char value, char* out, long room)
{
    if (out == nullptr || room < 2)
        return false;
    out[0] = kHexDigits[value / 16];
    out[1] = kHexDigits[value % 16];
    return true;
}

/// Two upper-case digits for each byte.
inline std::string HexText(const unsigned char* bytes, long count)
{
    if (bytes == nullptr || count <= 0)
        return {};
    std::string text(2 * count, '\0');
    for (long i = 0; i < count; ++i)
        WriteHexByte(bytes[i], &text[2 * i], 2);
    return text;
}
