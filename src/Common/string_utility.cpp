#include "string_utility.h"

#include "Ascii.h"
#include "tstring.h"

#include <algorithm>
#include <string_view>

namespace ku::text {

template <class T>
std::size_t string_utility_t<T>::split_string(const string_type& text, const T* delimiter,
                                              std::vector<string_type>& pieces, bool keep_empty)
{
    if (text.empty() || is_null_or_empty(delimiter))
        return 0;

    const std::basic_string_view<T> separator(delimiter);
    std::vector<string_type> found; // Apart from `pieces`, of which `text` may be one.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start || keep_empty)
            found.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    pieces = std::move(found);
    return pieces.size();
}

template <class T>
const T* string_utility_t<T>::find_nocase(const T* text, const T* part)
{
    if (is_null_or_empty(text) || is_null_or_empty(part))
        return nullptr;
    const std::size_t place = AsciiLower(string_type(text)).find(AsciiLower(string_type(part)));
    return place != string_type::npos ? text + place : nullptr;
}

template <class T>
void string_utility_t<T>::lower(T* text)
{
    for (; !is_null_or_empty(text); ++text)
        *text = AsciiLower(*text);
}

template class string_utility_t<char>;
template class string_utility_t<wchar_t>;

} // namespace ku::text
