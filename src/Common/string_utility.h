#pragma once

#include <korvex/Export.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ku::text {

/// Text operations for `char` and `wchar_t`. Letter case is that of ASCII, under every process locale.
template <class T>
class string_utility_t {
public:
    using string_type = std::basic_string<T>;

    /// Replaces `pieces` with the texts between occurrences of the whole `delimiter` and gives their number. A
    /// delimiter at the very end starts no piece. An empty text or delimiter gives 0 and leaves `pieces` alone.
    static std::size_t split_string(const string_type& text, const T* delimiter, std::vector<string_type>& pieces,
                                    bool keep_empty);

    /// The first occurrence of `part`; null if there is none, or if either text is null or empty.
    static const T* find_nocase(const T* text, const T* part);

    static void lower(T* text);

    /// Orders as strcasecmp does. Defined in libBrisel: libDravelin can call it only once that is loaded.
    static int compare_nocase(const T* a, const T* b);
};

template <>
KORVEX_EXPORT int string_utility_t<char>::compare_nocase(const char* a, const char* b);
template <>
KORVEX_EXPORT int string_utility_t<wchar_t>::compare_nocase(const wchar_t* a, const wchar_t* b);

} // namespace ku::text
