#include "json/PreparedText.h"

#include "CLocale.h"
#include "Hex.h"

#include <json/value.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace json {
namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::size_t kUnicodeEscapeLength = 6;
constexpr unsigned kHighSurrogates = 0xD800;
constexpr unsigned kLowSurrogates = 0xDC00;
constexpr unsigned kSurrogatesPerHalf = 0x400;

bool IsOneOf(std::string_view text, std::size_t at, std::string_view characters)
{
    return at < text.size() && characters.find(text[at]) != std::string_view::npos;
}

std::size_t SkipDigits(std::string_view text, std::size_t at)
{
    return std::min(text.find_first_not_of(kDigits, at), text.size());
}

std::size_t NumberEnd(std::string_view text, std::size_t at)
{
    at = SkipDigits(text, at + 1);
    if (IsOneOf(text, at, "."))
        at = SkipDigits(text, at + 1);
    if (IsOneOf(text, at, "eE"))
        at = SkipDigits(text, at + (IsOneOf(text, at + 1, "+-") ? 2 : 1));
    return at;
}

std::optional<std::size_t> CommentEnd(std::string_view text, std::size_t at)
{
    if (text.substr(at, 2) == "//")
        return std::min(text.find_first_of("\r\n", at), text.size());
    if (text.substr(at, 2) != "/*")
        return std::nullopt;
    const std::size_t close = text.find("*/", at + 2);
    return close != std::string_view::npos ? std::optional(close + 2) : std::nullopt;
}

template <class Integer>
bool Overflows(std::string_view number)
{
    Integer value = 0;
    return std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc::result_out_of_range;
}

bool IsReal(std::string_view number)
{
    if (SkipDigits(number, 1) != number.size())
        return true;
    return number.front() == '-' ? Overflows<Json::Int64>(number) : Overflows<Json::UInt64>(number);
}

// Not std::from_chars, which gives no value for a number that is too large or too small.
std::optional<double> ToReal(const std::string& number)
{
    char* end = nullptr;
    const double real = strtod_l(number.c_str(), &end, CLocale());
    return *end == '\0' ? std::optional(real) : std::nullopt;
}

bool IsSurrogateEscape(std::string_view text, std::size_t at, unsigned half)
{
    const std::string_view escape = text.substr(at, kUnicodeEscapeLength);
    if (escape.substr(0, 2) != "\\u")
        return false;
    const unsigned code = LeadingHexValue(escape.substr(2));
    return code >= half && code < half + kSurrogatesPerHalf;
}

} // namespace

PreparedText::PreparedText(std::string_view source, bool keepComments) : m_source(source), m_keepComments(keepComments)
{
    for (std::size_t at = 0; at < source.size();) {
        const char first = source[at];
        if (first == '"')
            at = PrepareString(at);
        else if (first == '-' || (first >= '0' && first <= '9'))
            at = PrepareNumber(at);
        else if (first == '/')
            at = PrepareComment(at);
        else
            ++at;
    }
}

void PreparedText::RestoreReals(Json::Value& value, std::size_t offset) const
{
    if (m_reals.empty())
        return;
    if (const auto real = m_reals.find(offset + value.getOffsetStart()); real != m_reals.end())
        Json::Value(real->second).swapPayload(value);
    for (Json::Value& child : value)
        RestoreReals(child, offset);
}

std::size_t PreparedText::PrepareString(std::size_t at)
{
    ++at;
    while (at < m_source.size() && m_source[at] != '"')
        at = m_source[at] == '\\' ? PrepareEscape(at) : at + 1;
    return at + 1;
}

std::size_t PreparedText::PrepareEscape(std::size_t at)
{
    const bool high = IsSurrogateEscape(m_source, at, kHighSurrogates);
    if (!high && !IsSurrogateEscape(m_source, at, kLowSurrogates))
        return at + 2;

    const std::size_t end = at + kUnicodeEscapeLength;
    if (high && IsSurrogateEscape(m_source, end, kLowSurrogates))
        return end + kUnicodeEscapeLength;
    Overwrite(at, end, "\\uFFFD");
    return end;
}

std::size_t PreparedText::PrepareNumber(std::size_t at)
{
    const std::size_t end = NumberEnd(m_source, at);
    const std::string_view number = m_source.substr(at, end - at);
    if (!IsReal(number))
        return end;

    if (const std::optional<double> real = ToReal(std::string(number))) {
        m_reals.emplace_hint(m_reals.end(), at, *real);
        Overwrite(at, end, number.front() == '-' ? "-0" : "0"); // The sign keeps the 0 apart from a digit before it.
    } else {
        Overwrite(at, end, "?"); // Malformed, whatever the locale would make of it.
    }
    return end;
}

std::size_t PreparedText::PrepareComment(std::size_t at)
{
    const std::optional<std::size_t> end = CommentEnd(m_source, at);
    if (!end)
        return m_source.size(); // The reader stops here too.
    if (!m_keepComments)
        Overwrite(at, *end, "");
    return *end;
}

void PreparedText::Overwrite(std::size_t begin, std::size_t end, std::string_view replacement)
{
    if (m_copy.empty())
        m_copy = m_source;
    m_copy.replace(begin, end - begin, end - begin, ' ');
    m_copy.replace(begin, replacement.size(), replacement);
}

} // namespace json
