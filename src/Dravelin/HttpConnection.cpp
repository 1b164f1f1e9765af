#include "HttpConnection.h"

#include "Ascii.h"
#include "Hex.h"
#include "format_utility.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::size_t kMaxValueSize = 510;

/// A '%' that two digits do not follow stands for itself.
std::string DecodeValue(std::string_view text)
{
    std::string value;
    for (std::size_t i = 0; i < text.size() && value.size() < kMaxValueSize; ++i) {
        char c = text[i] == '+' ? ' ' : text[i];
        if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            c = static_cast<char>(LeadingHexValue(text.substr(i + 1, 2)));
            i += 2;
        }
        if (c == '\0')
            break;
        value += c;
    }
    return value;
}

std::optional<std::string> FindVariable(std::string_view form, std::string_view name)
{
    while (!form.empty()) {
        const std::string_view pair = form.substr(0, form.find('&'));
        const std::size_t sign = pair.find('=');
        if (sign != std::string_view::npos && EqualsNoCase(pair.substr(0, sign), name))
            return DecodeValue(pair.substr(sign + 1));
        form.remove_prefix(std::min(pair.size() + 1, form.size()));
    }
    return std::nullopt;
}

} // namespace

std::string HttpConnection::Variable(std::string_view name) const
{
    if (const auto value = FindVariable(query, name))
        return *value;
    return FindVariable(body, name).value_or("");
}

std::string HttpConnection::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name))
            return value;
    }
    return {};
}

int HttpConnection::RangeStart() const
{
    constexpr std::string_view kUnit = "bytes=";
    for (const auto& [key, value] : headers) {
        if (key == "Range" && value.compare(0, kUnit.size(), kUnit) == 0) {
            const std::string first = value.substr(kUnit.size(), value.find('-') - kUnit.size());
            return ku::text::format_utility_t<char>::str_to_sint32(first.c_str());
        }
    }
    return 0;
}
