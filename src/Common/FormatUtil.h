#pragma once

#include "Hex.h"

#include <string>

class CVariant;

/// Converts between bytes, hexadecimal text and buffer variants.
class CFormatUtil {
public:
    static constexpr const char* s_hex_data_map = kHexDigits;

    /// Writes two upper-case digits and no terminator. False if they do not fit.
    static bool byte_to_hex(unsigned char value, char* out, int size);
    /// -1 for a character that is no digit.
    static int hex_to_int(unsigned char c);
    static std::string bytes_to_hex_string(const unsigned char* bytes, int count);

    /// The number of bytes written; -1 for an odd length, too little room or a character that is no digit.
    static int hex_string_to_bytes(const unsigned char* hex, int hexLength, unsigned char* out, int outSize);
    /// Empty if the text is malformed.
    static std::string hex_string_to_bytes(const std::string& hex);

    static void string_to_bytes(const std::string& text, CVariant& out);
    /// Empty unless the variant is a buffer.
    static std::string bytes_to_string(const CVariant& buffer);
};
