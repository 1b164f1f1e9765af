#pragma once

#include "Hex.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ku::text {

/// Numbers to text and back, for `char` and `wchar_t`, alike under every process locale.
template <class T>
class format_utility_t {
public:
    using string_type = std::basic_string<T>;

    static constexpr const char* s_hex_data_map = kHexDigits;

    static string_type to_string(unsigned int value);
    static string_type to_string(int value);
    static string_type to_string(unsigned long value);
    static string_type to_string(long value);
    /// Reals have six decimals.
    static string_type to_string(float value);
    static string_type to_string(double value);

    /// The readers skip leading blanks, stop where the number ends, and give 0 when there is none.
    static unsigned int str_to_uint32(const T* text);
    /// The wide form also reads hexadecimal after "0x" and octal after "0".
    static int str_to_sint32(const T* text);
    static std::uint64_t str_to_uint64(const T* text);
    static std::int64_t str_to_sint64(const T* text);
    static float str_to_float32(const T* text);
    static double str_to_float64(const T* text);
    /// True for "1", and for "true" in any case.
    static bool str_to_bool(const T* text);

    /// A size such as "512B" or "1.50MB"; empty for a negative one.
    static string_type kilo_format(double bytes);

    /// Writes two upper-case digits and no terminator. False if they do not fit.
    static bool byte_to_hex(unsigned char value, char* out, unsigned int size);
    static std::string bytes_to_hex_string(const unsigned char* bytes, unsigned int count);
    static std::string bytes_to_hex_string(const std::string& bytes);
};

/// Throws boost::bad_lexical_cast unless the whole text is a decimal number that fits.
int parse_whole_int(std::string_view text);

} // namespace ku::text
