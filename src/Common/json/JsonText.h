#pragma once

#include <json/value.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

/// All JSON is written and read through these functions. jsoncpp's own members throw on a value of the wrong kind,
/// follow the process's locale, and write another form than the phone and the host expect.
namespace json {

// Building

/// An object in one expression: `json::object({{"Path", path}, {"Width", width}})`.
Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members);

/// A text value that holds the UTF-8 form of a zero-terminated wide text.
Json::Value wideValue(const wchar_t* text);

// Writing

/// The compact form: one line, members in ascending byte order of their names, UTF-8 unescaped, and reals with 16
/// significant digits and at most one trailing zero (1024.0, 0.50). A real that is not finite is written 0.0.
std::string toSimpleString(const Json::Value& value);

/// The compact form of an object, such as a request's argument.
inline std::string objectText(std::initializer_list<std::pair<const char*, Json::Value>> members)
{
    return toSimpleString(object(members));
}

/// Adds the compact form to the end of `text`.
void appendSimpleString(const Json::Value& value, std::string& text);

// Parsing

/// Parses the first value of `text`, of any kind, and ignores what follows it. Comments are accepted. False, with a
/// null `root`, if the text is empty, malformed, or nested more than 1000 deep.
bool parse(const std::string& text, Json::Value& root, bool collectComments = false);
bool parse(const std::wstring& text, Json::Value& root, bool collectComments = false);

/// Like parse, but false also if anything but white space or comments follows the value.
bool parseWhole(const std::string& text, Json::Value& root);

/// Like parse, but hands `visit` the elements of a root array one at a time, so that a long list never stands in
/// memory as a whole tree. Any other root has no elements. When the result is false, some may have been visited.
bool parseElements(const std::string& text, const std::function<void(const Json::Value&)>& visit);

/// Like parseElements, and sets `whole` to whether nothing but white space or comments follows the value.
bool parseElements(const std::string& text, const std::function<void(const Json::Value&)>& visit, bool& whole);

/// Like parseElements, but false also if anything but white space or comments follows the value.
bool parseWholeElements(const std::string& text, const std::function<void(const Json::Value&)>& visit);

// Reading. No read fails, whatever the kind of the value. A returned reference lives as long as `value`.

/// Null if `value` is not an object or has no such member.
const Json::Value& member(const Json::Value& value, std::string_view name);

/// Null if `value` is not an array or has no such element.
const Json::Value& element(const Json::Value& value, Json::ArrayIndex index);

/// For a range-for over an array. Empty for any other kind.
const Json::Value& elements(const Json::Value& value);

/// True also for a member that is null.
bool isMember(const Json::Value& value, std::string_view name);

/// The number of elements or members; 0 for any other kind.
Json::ArrayIndex size(const Json::Value& value);

/// A text itself, "true" or "false" for a boolean, and the empty text for all else, numbers included.
std::string asString(const Json::Value& value);

/// A number itself, 1 or 0 for a boolean, and 0 for all else, texts of digits included.
double asDouble(const Json::Value& value);

/// asDouble, truncated.
int asInt(const Json::Value& value);

/// `real` without its fraction, or the nearest bound of `Integer` when it lies outside them.
template <class Integer>
Integer truncated(double real)
{
    using Limits = std::numeric_limits<Integer>;
    if (std::isnan(real))
        return 0;
    if (real <= static_cast<double>(Limits::min()))
        return Limits::min();
    if (real >= static_cast<double>(Limits::max()))
        return Limits::max();
    return static_cast<Integer>(real);
}

} // namespace json
