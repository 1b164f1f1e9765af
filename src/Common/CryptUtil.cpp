#include "CryptUtil.h"

#include "FormatUtil.h"
#include "format_utility.h"
#include "transcode.h"

#include <cryptopp/base64.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

struct Setting {
    const char* variable;
    const char* fallback;
};

struct DesSettings {
    Setting key;
    Setting vector;
};

constexpr DesSettings kDes = {{"KORVEX_DES_KEY", "5B9E3D7AC1468FE3"}, {"KORVEX_DES_IV", "27D0A4196CF38B52"}};
constexpr DesSettings kDes2 = {{"KORVEX_DES2_KEY", "E6139BC4702FAD58"}, {"KORVEX_DES2_IV", "8A4F61D935BE07C2"}};

using Encryption = CryptoPP::CBC_Mode<CryptoPP::DES>::Encryption;
using Decryption = CryptoPP::CBC_Mode<CryptoPP::DES>::Decryption;

const unsigned char* BytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::string_view ViewOf(const unsigned char* bytes, int length)
{
    return bytes != nullptr && length > 0 ? std::string_view(reinterpret_cast<const char*>(bytes), length) : "";
}

std::string Pump(std::string_view input, CryptoPP::Filter&& filter)
{
    std::string output;
    filter.Attach(new CryptoPP::StringSink(output));
    filter.PutMessageEnd(BytesOf(input), input.size());
    return output;
}

std::string ToBase64(std::string_view bytes)
{
    return Pump(bytes, CryptoPP::Base64Encoder(nullptr, /*insertLineBreaks=*/false));
}

std::string FromBase64(std::string_view text)
{
    return Pump(text, CryptoPP::Base64Decoder());
}

std::string Sha1Text(std::string_view bytes)
{
    unsigned char digest[CryptoPP::SHA1::DIGESTSIZE];
    CryptoPP::SHA1().CalculateDigest(digest, BytesOf(bytes), bytes.size());
    return HexText(digest, sizeof digest);
}

std::string ReadBlock(const Setting& setting)
{
    const char* value = std::getenv(setting.variable);
    std::string block = CFormatUtil::hex_string_to_bytes(value != nullptr ? value : setting.fallback);
    if (block.size() != CryptoPP::DES::BLOCKSIZE)
        throw std::invalid_argument(std::string(setting.variable) + " must be 16 hexadecimal digits");
    return block;
}

template <class Direction>
std::string RunDes(const DesSettings& settings, std::string_view input)
{
    const std::string key = ReadBlock(settings.key);
    const std::string vector = ReadBlock(settings.vector);
    Direction cipher(BytesOf(key), key.size(), BytesOf(vector));
    return Pump(input, CryptoPP::StreamTransformationFilter(cipher));
}

std::wstring ThroughUtf8(const std::wstring& text, std::string (*operation)(const std::string&))
{
    std::string utf8;
    ku::text::transcode::Unicode_to_UTF8(text.data(), text.size(), utf8);
    utf8 = operation(utf8);
    std::wstring result;
    ku::text::transcode::UTF8_to_Unicode(utf8.data(), utf8.size(), result);
    return result;
}

} // namespace

void CCryptUtil::Base64Encoder(const unsigned char* bytes, int length, std::string& out)
{
    out += ToBase64(ViewOf(bytes, length));
}

void CCryptUtil::Base64Encoder(const std::string& in, std::string& out)
{
    out += ToBase64(in);
}

void CCryptUtil::Base64Decoder(const unsigned char* text, int length, std::string& out)
{
    out += FromBase64(ViewOf(text, length));
}

void CCryptUtil::Base64Decoder(const std::string& in, std::string& out)
{
    out += FromBase64(in);
}

std::string CCryptUtil::EncryptByDES(const std::string& plain)
{
    return ToBase64(RunDes<Encryption>(kDes, plain));
}

std::wstring CCryptUtil::EncryptByDES(const std::wstring& plain)
{
    return ThroughUtf8(plain, EncryptByDES);
}

std::string CCryptUtil::DecryptByDES(const std::string& base64)
{
    return RunDes<Decryption>(kDes, FromBase64(base64));
}

std::wstring CCryptUtil::DecryptByDES(const std::wstring& base64)
{
    return ThroughUtf8(base64, DecryptByDES);
}

std::string CCryptUtil::EncryptByDES2(const std::string& plain)
{
    return ku::text::format_utility_t<char>::bytes_to_hex_string(RunDes<Encryption>(kDes2, plain));
}

void CCryptUtil::EncrypBySHA1(const std::string& in, std::string& out)
{
    out += Sha1Text(in);
}

void CCryptUtil::EncrypBySHA1(unsigned char* bytes, int length, std::string& out)
{
    out += Sha1Text(ViewOf(bytes, length));
}
