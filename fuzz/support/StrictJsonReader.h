#pragma once

#include <json/value.h>

#include <optional>
#include <string_view>

/// The value of `text`, if it is one JSON value with white space around it and nothing else: a reading of the fuzzers'
/// own, to judge the libraries' reader by. It refuses a name given twice in one object, a control character unescaped
/// in a text, and nesting deeper than the libraries read. Bytes beyond ASCII pass unchecked, as they do in the
/// libraries. As the libraries document, the escape of half a surrogate pair reads as U+FFFD.
///
/// A number with a fraction or an exponent, or an integer beyond 64 bits, is a real. A real beyond the range of a
/// double, too large or too small, is NaN: what a reader makes of it is its own choice.
std::optional<Json::Value> ReadStrictJson(std::string_view text);
