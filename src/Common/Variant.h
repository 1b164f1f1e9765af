#pragma once

#include <boost/any.hpp>
#include <boost/shared_array.hpp>

#include <map>
#include <string>
#include <vector>

using XINT64 = long long;

enum VariantType : unsigned int {
    VariantType_Empty = 0,
    VariantType_Text = 1,
    VariantType_Byte = 2,
    VariantType_Short = 3,
    VariantType_Int = 5,
    VariantType_Int64 = 7,
    VariantType_Float = 9,
    VariantType_Double = 10,
    VariantType_Bool = 11,
    VariantType_Array = 12,
    VariantType_Dictionary = 13,
    VariantType_Buffer = 14,
    VariantType_OtherDouble = 15, ///< Read like VariantType_Double; CVariant itself never sets it.
};

/// A value of one of a few types. Copies share a text and a buffer's bytes.
class CVariant {
public:
    using Array = std::vector<CVariant>;
    using Dictionary = std::map<std::string, CVariant>;
    using Buffer = boost::shared_array<unsigned char>;

    CVariant() = default;
    CVariant(const char* text);
    CVariant(const std::string& text);
    CVariant(unsigned char value) : m_vType(VariantType_Byte), m_value(value) {}
    CVariant(short value) : m_vType(VariantType_Short), m_value(value) {}
    CVariant(int value) : m_vType(VariantType_Int), m_value(value) {}
    CVariant(XINT64 value) : m_vType(VariantType_Int64), m_value(value) {}
    CVariant(float value) : m_vType(VariantType_Float), m_value(value) {}
    CVariant(double value) : m_vType(VariantType_Double), m_value(value) {}
    CVariant(bool value) : m_vType(VariantType_Bool), m_value(value) {}
    CVariant(const Dictionary& dictionary);
    CVariant(const Array& array);

    /// Makes the variant empty. The value is released only when another takes its place.
    void Clear();

    /// Becomes a buffer with a copy of the bytes.
    void SetBuffer(const unsigned char* bytes, int length);
    /// A buffer's size; 0 for every other type.
    unsigned int GetLength() const { return m_length; }

    /// Moves the value to `target` and leaves this variant empty.
    void Detach(CVariant* target);

    /// An empty variant first becomes a dictionary or an array. Nothing happens for an empty `value`, for a key that
    /// is already there, or to a variant of another type.
    void Add(const std::string& key, const CVariant& value);
    void Add(const CVariant& value);

    /// Throws boost::bad_any_cast if the value is of another type.
    template <class T>
    T Get() const
    {
        return boost::any_cast<T>(m_value);
    }

    /// Null if the value is of another type.
    template <class T>
    T* GetP()
    {
        return boost::any_cast<T>(&m_value);
    }

    /// Empty unless the value is a text.
    std::string Get() const;

    /// 0 unless the value is an integer or a boolean.
    XINT64 ToInt() const;

    /// A byte gives that one character, a buffer its bytes, and a container "TYPE_ARRAY" or "TYPE_DICT".
    std::string ToString() const;

    unsigned int m_vType = VariantType_Empty;

private:
    template <class Container>
    void BecomeIfEmpty();

    unsigned int m_length = 0;
    boost::any m_value;
};
