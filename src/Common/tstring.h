#pragma once

#include <string>

namespace ku {

/// The utility library's text type: UTF-8.
using tstring = std::string;

template <class Char>
constexpr bool is_null_or_empty(const Char* text)
{
    return text == nullptr || *text == 0;
}

} // namespace ku
