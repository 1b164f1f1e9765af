#include "Hex.h"
#include "json/JsonText.h"

#include <charconv>
#include <cstddef>
#include <iterator>

namespace json {
namespace {

constexpr int kSignificantDigits = 16;
constexpr int kLowestFixedExponent = -4;

std::string FormatReal(double real, std::chars_format format, int decimals)
{
    char buffer[2 * kSignificantDigits];
    return {buffer, std::to_chars(buffer, std::end(buffer), real, format, decimals).ptr};
}

// Chooses between the two notations as "%#.16g" does; printf itself would follow the process's locale.
std::string RealText(double real)
{
    if (!std::isfinite(real))
        return "0.0";

    std::string scientific = FormatReal(real, std::chars_format::scientific, kSignificantDigits - 1);
    const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
    if (exponent < kLowestFixedExponent || exponent >= kSignificantDigits)
        return scientific;

    const int decimals = kSignificantDigits - 1 - exponent;
    std::string fixed = FormatReal(real, std::chars_format::fixed, decimals);
    if (decimals == 0)
        return fixed + ".0";
    if (fixed.back() == '0')
        fixed.resize(fixed.find_last_not_of('0') + 2);
    return fixed;
}

bool NeedsEscape(char byte)
{
    return static_cast<unsigned char>(byte) < ' ' || byte == '"' || byte == '\\';
}

void AppendEscape(char byte, std::string& text)
{
    constexpr std::string_view kNamedBytes = "\"\\\b\f\n\r\t";
    constexpr std::string_view kNames = "\"\\bfnrt";

    const std::size_t named = kNamedBytes.find(byte);
    if (named != std::string_view::npos)
        text += {'\\', kNames[named]};
    else
        text += {'\\', 'u', '0', '0', kHexDigits[byte / 16], kHexDigits[byte % 16]};
}

void AppendQuoted(const char* begin, const char* end, std::string& text)
{
    text += '"';
    for (const char* at = begin; at != end; ++at) {
        if (NeedsEscape(*at)) {
            text.append(begin, at - begin);
            AppendEscape(*at, text);
            begin = at + 1;
        }
    }
    text.append(begin, end - begin);
    text += '"';
}

void AppendText(const Json::Value& value, std::string& text)
{
    const char* begin = "";
    const char* end = begin;
    value.getString(&begin, &end);
    AppendQuoted(begin, end, text);
}

void AppendArray(const Json::Value& array, std::string& text)
{
    text += '[';
    Json::ArrayIndex written = 0;
    for (auto element = array.begin(); element != array.end(); ++element) {
        // jsoncpp stores nothing at an index that was never assigned.
        for (; written < element.index(); ++written)
            text += "null,";
        appendSimpleString(*element, text);
        if (++written < array.size())
            text += ',';
    }
    text += ']';
}

void AppendObject(const Json::Value& object, std::string& text)
{
    text += '{';
    const char* separator = "";
    for (auto member = object.begin(), end = object.end(); member != end; ++member) {
        const char* nameEnd = nullptr;
        const char* name = member.memberName(&nameEnd);
        text += std::exchange(separator, ",");
        AppendQuoted(name, nameEnd, text);
        text += ':';
        appendSimpleString(*member, text);
    }
    text += '}';
}

} // namespace

void appendSimpleString(const Json::Value& value, std::string& text)
{
    switch (value.type()) {
    case Json::nullValue:
        text += "null";
        break;
    case Json::booleanValue:
    case Json::intValue:
    case Json::uintValue:
        text += value.asString();
        break;
    case Json::realValue:
        text += RealText(value.asDouble());
        break;
    case Json::stringValue:
        AppendText(value, text);
        break;
    case Json::arrayValue:
        AppendArray(value, text);
        break;
    case Json::objectValue:
        AppendObject(value, text);
        break;
    }
}

std::string toSimpleString(const Json::Value& value)
{
    std::string text;
    appendSimpleString(value, text);
    return text;
}

} // namespace json
