#include "GUIDHelp.h"

#include "FormatUtil.h"
#include "Hex.h"
#include "Variant.h"

#include <boost/uuid/random_generator.hpp>

#include <algorithm>
#include <cstdint>

#include <endian.h>

namespace {

constexpr std::size_t kGuidSize = 16;
constexpr std::size_t kDigitsOfPid = 16;

bool EndsGroup(std::size_t byteIndex)
{
    return byteIndex == 3 || byteIndex == 5 || byteIndex == 7 || byteIndex == 9;
}

std::string GroupedText(const unsigned char* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += HexText(bytes + i, 1);
        if (EndsGroup(i))
            text += '-';
    }
    return text;
}

} // namespace

std::string CGUIDHelp::CreateGUID_D()
{
    const boost::uuids::uuid guid = boost::uuids::random_generator()();
    return GroupedText(guid.begin(), guid.size());
}

std::string CGUIDHelp::CreateGUID_N()
{
    std::string text = CreateGUID_D();
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    return text;
}

std::string CGUIDHelp::CreateGUID_B()
{
    return "{" + CreateGUID_D() + "}";
}

long long CGUIDHelp::CreatePID()
{
    return ConvertHexStringToNumber(CreateGUID_N().substr(0, kDigitsOfPid));
}

void CGUIDHelp::ConvertStringToBinGUID(const std::string& text, CVariant& out)
{
    unsigned char bytes[kGuidSize] = {};
    for (std::size_t i = 0, position = 0; i < kGuidSize && position < text.size(); ++i) {
        bytes[i] = LeadingHexValue(std::string_view(text).substr(position, 2));
        position += EndsGroup(i) ? 3 : 2;
    }
    out.SetBuffer(bytes, kGuidSize);
}

std::string CGUIDHelp::ConvertBinGUIDToString(CVariant& guid)
{
    const std::string bytes = CFormatUtil::bytes_to_string(guid);
    return GroupedText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void CGUIDHelp::CreateGUIDByID(int id, CVariant& out)
{
    const std::uint32_t words[] = {0, 0, 0, htobe32(id)};
    out.SetBuffer(reinterpret_cast<const unsigned char*>(words), sizeof words);
}

long long CGUIDHelp::ConvertHexStringToNumber(const std::string& text)
{
    std::uint64_t value = 0;
    for (const char c : text)
        value = value * 16 + std::max(HexDigitValue(c), 0);
    return static_cast<long long>(value);
}

std::string CGUIDHelp::ConvertNumberToHexString(long long value)
{
    const std::uint64_t bigEndian = htobe64(value);
    return HexText(reinterpret_cast<const unsigned char*>(&bigEndian), sizeof bigEndian);
}

std::string CGUIDHelp::bytes_to_hex_string(const unsigned char* bytes, int count)
{
    return HexText(bytes, count);
}

int byte_to_hex(unsigned char value, char* out, int size)
{
    return WriteHexByte(value, out, size) ? 1 : 0;
}
