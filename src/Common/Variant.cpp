#include "Variant.h"

#include "FormatUtil.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace {

using Text = boost::shared_ptr<std::string>;

// With as many digits as it takes to read the same value back.
template <class Real>
std::string RealText(Real value)
{
    char text[32];
    const int digits = std::numeric_limits<Real>::max_digits10;
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::general, digits).ptr};
}

} // namespace

CVariant::CVariant(const char* text) : CVariant(std::string(text != nullptr ? text : "")) {}

CVariant::CVariant(const std::string& text) : m_vType(VariantType_Text), m_value(boost::make_shared<std::string>(text))
{}

CVariant::CVariant(const Dictionary& dictionary) : m_vType(VariantType_Dictionary), m_value(dictionary) {}

CVariant::CVariant(const Array& array) : m_vType(VariantType_Array), m_value(array) {}

void CVariant::Clear()
{
    m_vType = VariantType_Empty;
    m_length = 0;
}

void CVariant::SetBuffer(const unsigned char* bytes, int length)
{
    const unsigned int size = bytes != nullptr ? std::max(length, 0) : 0;
    const Buffer buffer(new unsigned char[size]);
    std::copy_n(bytes, size, buffer.get());
    m_value = buffer;
    m_vType = VariantType_Buffer;
    m_length = size;
}

void CVariant::Detach(CVariant* target)
{
    if (target != nullptr)
        *target = std::exchange(*this, CVariant());
}

template <class Container>
void CVariant::BecomeIfEmpty()
{
    if (m_vType == VariantType_Empty)
        *this = CVariant(Container());
}

void CVariant::Add(const std::string& key, const CVariant& value)
{
    if (value.m_vType == VariantType_Empty)
        return;
    BecomeIfEmpty<Dictionary>();
    if (auto* dictionary = GetP<Dictionary>())
        dictionary->emplace(key, value);
}

void CVariant::Add(const CVariant& value)
{
    if (value.m_vType == VariantType_Empty)
        return;
    BecomeIfEmpty<Array>();
    if (auto* array = GetP<Array>())
        array->push_back(value);
}

std::string CVariant::Get() const
{
    const Text* text = boost::any_cast<Text>(&m_value);
    return text != nullptr ? **text : std::string();
}

XINT64 CVariant::ToInt() const
{
    switch (m_vType) {
    case VariantType_Byte:
        return Get<unsigned char>();
    case VariantType_Short:
        return Get<short>();
    case VariantType_Int:
        return Get<int>();
    case VariantType_Int64:
        return Get<XINT64>();
    case VariantType_Bool:
        return Get<bool>() ? 1 : 0;
    default:
        return 0;
    }
}

std::string CVariant::ToString() const
{
    switch (m_vType) {
    case VariantType_Text:
        return Get();
    case VariantType_Byte:
        return {static_cast<char>(Get<unsigned char>())};
    case VariantType_Short:
    case VariantType_Int:
    case VariantType_Int64:
    case VariantType_Bool:
        return std::to_string(ToInt());
    case VariantType_Float:
        return RealText(Get<float>());
    case VariantType_Double:
    case VariantType_OtherDouble:
        return RealText(Get<double>());
    case VariantType_Array:
        return "TYPE_ARRAY";
    case VariantType_Dictionary:
        return "TYPE_DICT";
    case VariantType_Buffer:
        return CFormatUtil::bytes_to_string(*this);
    default:
        return {};
    }
}
