#include "FormatUtil.h"

#include "Variant.h"

bool CFormatUtil::byte_to_hex(unsigned char value, char* out, int size)
{
    return WriteHexByte(value, out, size);
}

int CFormatUtil::hex_to_int(unsigned char c)
{
    return HexDigitValue(static_cast<char>(c));
}

std::string CFormatUtil::bytes_to_hex_string(const unsigned char* bytes, int count)
{
    return HexText(bytes, count);
}

int CFormatUtil::hex_string_to_bytes(const unsigned char* hex, int hexLength, unsigned char* out, int outSize)
{
    const int count = hexLength / 2;
    if (hex == nullptr || out == nullptr || hexLength < 0 || hexLength % 2 != 0 || outSize < count)
        return -1;

    for (int i = 0; i < count; ++i) {
        const int high = hex_to_int(hex[2 * i]);
        const int low = hex_to_int(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return -1;
        out[i] = high * 16 + low;
    }
    return count;
}

std::string CFormatUtil::hex_string_to_bytes(const std::string& hex)
{
    std::string bytes(hex.size() / 2, '\0');
    const int count = hex_string_to_bytes(reinterpret_cast<const unsigned char*>(hex.data()), hex.size(),
                                          reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    return count < 0 ? std::string() : bytes;
}

void CFormatUtil::string_to_bytes(const std::string& text, CVariant& out)
{
    out.SetBuffer(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string CFormatUtil::bytes_to_string(const CVariant& buffer)
{
    if (buffer.m_vType != VariantType_Buffer)
        return {};
    return {reinterpret_cast<const char*>(buffer.Get<CVariant::Buffer>().get()), buffer.GetLength()};
}
