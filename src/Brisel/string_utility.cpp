#include "string_utility.h"

#include "Ascii.h"

#include <string>

namespace ku::text {
namespace {

// strcasecmp and wcscasecmp would follow the host's locale.
template <class T>
int compare_lowered(const T* a, const T* b)
{
    while (*a != 0 && AsciiLower(*a) == AsciiLower(*b)) {
        ++a;
        ++b;
    }
    const T left = AsciiLower(*a);
    const T right = AsciiLower(*b);
    return std::char_traits<T>::compare(&left, &right, 1);
}

} // namespace

template <>
int string_utility_t<char>::compare_nocase(const char* a, const char* b)
{
    return compare_lowered(a, b);
}

template <>
int string_utility_t<wchar_t>::compare_nocase(const wchar_t* a, const wchar_t* b)
{
    return compare_lowered(a, b);
}

} // namespace ku::text
