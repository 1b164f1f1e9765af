#include "format_utility.h"

#include "Ascii.h"
#include "CLocale.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <charconv>
#include <cstdlib>

namespace ku::text {
namespace {

constexpr int kDecimal = 10;
constexpr int kBaseFromPrefix = 0;

struct SizeUnit {
    double bytes;
    const char* suffix;
};

constexpr SizeUnit kSizeUnits[] = {{1099511627776.0, "TB"}, {1073741824.0, "GB"}, {1048576.0, "MB"}, {1024.0, "KB"}};

template <class T>
std::basic_string<T> widen(const std::string& ascii)
{
    return {ascii.begin(), ascii.end()};
}

std::string narrow(const char* text)
{
    return text != nullptr ? text : "";
}

// No number goes on past a character outside ASCII, so a mark in its place will do.
std::string narrow(const wchar_t* text)
{
    std::string ascii;
    for (; text != nullptr && *text != 0; ++text)
        ascii += *text > 0 && *text <= L'\x7F' ? static_cast<char>(*text) : '?';
    return ascii;
}

std::string fixed_point(double value, int decimals)
{
    char text[400]; // The largest double has 309 digits before the point.
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::fixed, decimals).ptr};
}

} // namespace

template <class T>
auto format_utility_t<T>::to_string(unsigned int value) -> string_type
{
    return widen<T>(std::to_string(value));
}

template <class T>
auto format_utility_t<T>::to_string(int value) -> string_type
{
    return widen<T>(std::to_string(value));
}

template <class T>
auto format_utility_t<T>::to_string(unsigned long value) -> string_type
{
    return widen<T>(std::to_string(value));
}

template <class T>
auto format_utility_t<T>::to_string(long value) -> string_type
{
    return widen<T>(std::to_string(value));
}

template <class T>
auto format_utility_t<T>::to_string(float value) -> string_type
{
    return to_string(static_cast<double>(value));
}

template <class T>
auto format_utility_t<T>::to_string(double value) -> string_type
{
    return widen<T>(fixed_point(value, 6));
}

template <class T>
unsigned int format_utility_t<T>::str_to_uint32(const T* text)
{
    return static_cast<unsigned int>(str_to_uint64(text));
}

template <class T>
int format_utility_t<T>::str_to_sint32(const T* text)
{
    const int base = std::is_same_v<T, char> ? kDecimal : kBaseFromPrefix;
    return static_cast<int>(strtol_l(narrow(text).c_str(), nullptr, base, CLocale()));
}

template <class T>
std::uint64_t format_utility_t<T>::str_to_uint64(const T* text)
{
    return strtoull_l(narrow(text).c_str(), nullptr, kDecimal, CLocale());
}

template <class T>
std::int64_t format_utility_t<T>::str_to_sint64(const T* text)
{
    if constexpr (std::is_same_v<T, char>)
        return strtoll_l(narrow(text).c_str(), nullptr, kDecimal, CLocale());
    else
        return static_cast<std::int64_t>(str_to_uint64(text));
}

template <class T>
float format_utility_t<T>::str_to_float32(const T* text)
{
    return strtof_l(narrow(text).c_str(), nullptr, CLocale());
}

template <class T>
double format_utility_t<T>::str_to_float64(const T* text)
{
    return strtod_l(narrow(text).c_str(), nullptr, CLocale());
}

template <class T>
bool format_utility_t<T>::str_to_bool(const T* text)
{
    const std::string word = AsciiLower(narrow(text));
    return word == "true" || word == "1";
}

template <class T>
auto format_utility_t<T>::kilo_format(double bytes) -> string_type
{
    for (const SizeUnit& unit : kSizeUnits) {
        if (bytes > unit.bytes)
            return widen<T>(fixed_point(bytes / unit.bytes, 2) + unit.suffix);
    }
    return bytes >= 0 ? widen<T>(fixed_point(bytes, 0) + "B") : string_type();
}

template <class T>
bool format_utility_t<T>::byte_to_hex(unsigned char value, char* out, unsigned int size)
{
    return WriteHexByte(value, out, size);
}

template <class T>
std::string format_utility_t<T>::bytes_to_hex_string(const unsigned char* bytes, unsigned int count)
{
    return HexText(bytes, count);
}

template <class T>
std::string format_utility_t<T>::bytes_to_hex_string(const std::string& bytes)
{
    return bytes_to_hex_string(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

template class format_utility_t<char>;
template class format_utility_t<wchar_t>;

int parse_whole_int(std::string_view text)
{
    // from_chars knows only the minus sign. boost::lexical_cast itself would follow the locale's digit grouping.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);

    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        throw boost::bad_lexical_cast();
    return value;
}

} // namespace ku::text
