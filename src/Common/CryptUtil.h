#pragma once

#include <string>

/// Base64, DES in CBC mode with PKCS #5 padding, and SHA-1.
///
/// The DES keys and vectors are settings: environment variables of 16 hexadecimal digits, each with a default.
/// EncryptByDES and DecryptByDES read KORVEX_DES_KEY and KORVEX_DES_IV, EncryptByDES2 reads KORVEX_DES2_KEY and
/// KORVEX_DES2_IV. A malformed setting makes them throw std::invalid_argument.
class CCryptUtil {
public:
    /// Appends to `out`, without line breaks.
    static void Base64Encoder(const unsigned char* bytes, int length, std::string& out);
    static void Base64Encoder(const std::string& in, std::string& out);

    /// Appends to `out`. Never fails: characters outside the alphabet are skipped.
    static void Base64Decoder(const unsigned char* text, int length, std::string& out);
    static void Base64Decoder(const std::string& in, std::string& out);

    /// Gives Base64. A wide text is encrypted as UTF-8.
    static std::string EncryptByDES(const std::string& plain);
    static std::wstring EncryptByDES(const std::wstring& plain);

    /// Throws CryptoPP::Exception for a partial block or wrong padding.
    static std::string DecryptByDES(const std::string& base64);
    static std::wstring DecryptByDES(const std::wstring& base64);

    /// Gives upper-case hexadecimal digits.
    static std::string EncryptByDES2(const std::string& plain);

    /// Appends 40 upper-case hexadecimal digits to `out`.
    static void EncrypBySHA1(const std::string& in, std::string& out);
    static void EncrypBySHA1(unsigned char* bytes, int length, std::string& out);
};
