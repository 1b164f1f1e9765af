#pragma once

#include <string>

class CVariant;

/// Random (version 4) GUIDs, and their text and byte forms. Digits are written in upper case.
class CGUIDHelp {
public:
    /// 32 digits in the groups 8-4-4-4-12.
    static std::string CreateGUID_D();
    /// The digits alone.
    static std::string CreateGUID_N();
    /// The groups, in braces.
    static std::string CreateGUID_B();
    /// The first half of a fresh GUID.
    static long long CreatePID();

    /// `out` becomes the 16 bytes of a GUID written in groups; those that the text lacks are 0.
    static void ConvertStringToBinGUID(const std::string& text, CVariant& out);
    /// Empty unless `guid` is a buffer.
    static std::string ConvertBinGUIDToString(CVariant& guid);
    /// `out` becomes 16 bytes that are 0 but for the last four, which hold `id` in big-endian order.
    static void CreateGUIDByID(int id, CVariant& out);

    /// Reads the last 16 characters; one that is no digit counts as 0.
    static long long ConvertHexStringToNumber(const std::string& text);
    /// Always 16 digits.
    static std::string ConvertNumberToHexString(long long value);
    static std::string bytes_to_hex_string(const unsigned char* bytes, int count);
};

/// Writes two upper-case digits and no terminator, and gives 1; or 0 if they do not fit.
int byte_to_hex(unsigned char value, char* out, int size);
