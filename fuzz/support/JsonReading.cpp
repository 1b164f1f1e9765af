/*
 * Reads JSON by recursive descent into trees of JsonValue, and turns such a tree into a jsoncpp
 * value. ReadJsonValues and ReadJsonValue each set a ValueReader on the text, whose methods share
 * one position: it moves forward as characters are taken and goes back only after a high half that
 * no low half follows. That position never passes the end of the text, which the calls of `substr`
 * rely on. A number stays as it was written until ToJsoncpp, so its size has no say in whether a
 * text can be read.
 */
#include "JsonReading.h"

#include <json/value.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr auto kEnd = std::string_view::npos;

constexpr std::string_view kLineEnds = "\r\n";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";
constexpr std::size_t kEscapedCodeLength = 4;
constexpr int kHexBase = 16;
constexpr char kFirstPrintable = ' ';

// UTF-16 and UTF-8.
constexpr unsigned kHighHalves = 0xD800;
constexpr unsigned kLowHalves = 0xDC00;
constexpr unsigned kHalvesInRange = 0x400;
constexpr unsigned kHalfBits = 10;
constexpr unsigned kFirstBeyondPairs = 0x10000;
constexpr unsigned kReplacementCharacter = 0xFFFD;
constexpr unsigned kLastOneByte = 0x7F;
constexpr unsigned kLastTwoBytes = 0x7FF;
constexpr unsigned kLastThreeBytes = 0xFFFF;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned kContinuationMark = 0x80;
constexpr unsigned kContinuationMask = 0x3F;
constexpr unsigned kTwoBytesMark = 0xC0;
constexpr unsigned kThreeBytesMark = 0xE0;
constexpr unsigned kFourBytesMark = 0xF0;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// `halves` is the first code of a range of 0x400: 0xD800 covers up to 0xDBFF, and 0xDC00 up to
// 0xDFFF.
bool IsHalf(unsigned code, unsigned halves)
{
    return code >= halves && code < halves + kHalvesInRange;
}

// The first byte tells the length by its mark, and each later byte carries six bits, the highest
// first. U+20AC takes three bytes: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C, which is E2 82 AC.
void AppendUtf8(unsigned code, std::string& text)
{
    const auto byte = [](unsigned bits) { return static_cast<char>(bits); };
    const auto continuation = [&](unsigned shift) {
        return byte(kContinuationMark | ((code >> shift) & kContinuationMask));
    };
    if (code <= kLastOneByte) {
        text += byte(code);
    } else if (code <= kLastTwoBytes) {
        text += byte(kTwoBytesMark | (code >> kContinuationBits));
        text += continuation(0);
    } else if (code <= kLastThreeBytes) {
        text += byte(kThreeBytesMark | (code >> 2 * kContinuationBits));
        text += continuation(kContinuationBits);
        text += continuation(0);
    } else {
        text += byte(kFourBytesMark | (code >> 3 * kContinuationBits));
        text += continuation(2 * kContinuationBits);
        text += continuation(kContinuationBits);
        text += continuation(0);
    }
}

/// Reads one value after another from a text. Once a read fails, where it stopped tells nothing, but whether that is
/// the end of the text: a value that it begins has no end.
class ValueReader {
public:
    // Neither the text nor the syntax is copied, so both have to outlive the reader.
    ValueReader(std::string_view text, const JsonSyntax& syntax) : m_text(text), m_syntax(syntax) {}

    /// False if what follows is no value, or nothing does.
    bool Next(JsonValue& value) { return ReadValue(value, 0); }

    /// Whether nothing but white space (and comments) follows.
    bool AtEnd() { return SkipBlanks() && m_at == m_text.size(); }

    /// After a read that failed, whether the text ended inside the value.
    bool RanOut() const { return m_at == m_text.size(); }

private:
    bool TakesComments() const { return m_syntax.comments == JsonSyntax::Comments::Accepted; }

    /// False inside a comment that does not end.
    bool SkipBlanks()
    {
        while (m_at < m_text.size()) {
            const std::string_view rest = m_text.substr(m_at);
            if (IsBlank(rest.front())) {
                ++m_at;
            } else if (TakesComments() && rest.substr(0, 2) == "//") {
                // Stops at the line end, which the next turn takes as white space. A comment on
                // the last line may lack one, and then the position is the end of the text.
                m_at = std::min(m_text.find_first_of(kLineEnds, m_at), m_text.size());
            } else if (TakesComments() && rest.substr(0, 2) == "/*") {
                const std::size_t end = m_text.find("*/", m_at + 2);
                if (end == kEnd)
                    return false;
                m_at = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    /// Takes `c` after any white space (and comments).
    bool Take(char c)
    {
        // White space stays taken even when `c` does not follow, so a caller can try another
        // character next, as ReadArray does with ',' and then ']'.
        if (!SkipBlanks() || m_at == m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    // Skips no white space, and leaves the position alone unless the whole word is there.
    bool TakeWord(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    bool TakeOneOf(std::string_view characters)
    {
        if (m_at == m_text.size() || characters.find(m_text[m_at]) == kEnd)
            return false;
        ++m_at;
        return true;
    }

    /// How many digits were taken.
    std::size_t TakeDigits()
    {
        const std::size_t start = m_at;
        m_at = std::min(m_text.find_first_not_of(kDigits, m_at), m_text.size());
        return m_at - start;
    }

    /// `enclosing` counts the arrays and objects around the value.
    bool ReadValue(JsonValue& value, std::size_t enclosing)
    {
        if (!SkipBlanks() || m_at == m_text.size())
            return false;
        switch (m_text[m_at]) {
        case '[':
            // Checked before going deeper, which also bounds the recursion. With a `deepest` of 1,
            // "[1]" is read, but "[[1]]" fails at the inner bracket, where `enclosing` is already
            // 1.
            return enclosing < m_syntax.deepest && ReadArray(value, enclosing + 1);
        case '{':
            return enclosing < m_syntax.deepest && ReadObject(value, enclosing + 1);
        case '"':
            value.kind = JsonValue::Text;
            return ReadText(value.text);
        case 't':
            return ReadWord(value, "true");
        case 'f':
            return ReadWord(value, "false");
        case 'n':
            // Sets no kind, since a new JsonValue is Null already. So `value` has to be a new one,
            // as it is from every caller here.
            return TakeWord("null");
        // Whatever begins no other value ends up here too, and ReadNumber refuses it for want of a
        // digit.
        default:
            value.kind = JsonValue::Number;
            return ReadNumber(value.text);
        }
    }

    bool ReadWord(JsonValue& value, std::string_view word)
    {
        value.kind = JsonValue::Boolean;
        value.text = word;
        return TakeWord(word);
    }

    bool ReadArray(JsonValue& value, std::size_t enclosing)
    {
        value.kind = JsonValue::Array;
        ++m_at;
        if (Take(']'))
            return true;
        // After a comma a value has to follow: in "[1,]" ReadValue meets the ']' and fails. The
        // reference to the new element holds meanwhile, because reading it adds to its own lists
        // and not to this one.
        do {
            if (!ReadValue(value.elements.emplace_back(), enclosing))
                return false;
        } while (Take(','));
        return Take(']');
    }

    bool ReadObject(JsonValue& value, std::size_t enclosing)
    {
        value.kind = JsonValue::Object;
        ++m_at;
        if (Take('}'))
            return true;
        do {
            JsonValue::Member& member = value.members.emplace_back();
            if (!ReadText(member.name) || !Take(':') || !ReadValue(member.value, enclosing))
                return false;
            if (m_syntax.repeatedNames == JsonSyntax::RepeatedNames::Refused && IsRepeated(value, member.name))
                return false;
        } while (Take(','));
        return Take('}');
    }

    /// Whether `object` has more than one member named `name`.
    static bool IsRepeated(const JsonValue& object, const std::string& name)
    {
        return std::count_if(object.members.begin(), object.members.end(),
                             [&](const JsonValue::Member& member) { return member.name == name; }) > 1;
    }

    bool ReadText(std::string& text)
    {
        if (!Take('"'))
            return false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            // Without the cast, bytes from 0x80 up would be negative where `char` is signed, and
            // would be refused as control characters. ReadEscape adds what an escape stands for,
            // so the backslash itself is left out below.
            if (static_cast<unsigned char>(c) < kFirstPrintable || (c == '\\' && !ReadEscape(text)))
                return false;
            if (c != '\\')
                text += c;
        }
        return false;
    }

    /// What follows a backslash.
    bool ReadEscape(std::string& text)
    {
        // The two lists run in parallel: 'n' is at index 5 of the first, and the line feed at
        // index 5 of the second.
        constexpr std::string_view kEscapes = "\"\\/bfnrt";
        constexpr std::string_view kEscaped = "\"\\/\b\f\n\r\t";
        if (m_at == m_text.size())
            return false;
        const char c = m_text[m_at++];
        if (c != 'u') {
            const std::size_t escape = kEscapes.find(c);
            if (escape == kEnd)
                return false;
            text += kEscaped[escape];
            return true;
        }
        unsigned code = 0;
        if (!ReadCode(code))
            return false;
        if (IsHalf(code, kHighHalves)) {
            const std::size_t high = m_at;
            unsigned low = 0;
            if (TakeWord("\\u") && ReadCode(low) && IsHalf(low, kLowHalves)) {
                AppendUtf8(kFirstBeyondPairs + ((code - kHighHalves) << kHalfBits) + (low - kLowHalves), text);
                return true;
            }
            m_at = high; // What follows is read on its own.
        }
        // A low half gets here when no high half came before it, and a high half when no low half
        // came after.
        const bool half = IsHalf(code, kHighHalves) || IsHalf(code, kLowHalves);
        AppendUtf8(half ? kReplacementCharacter : code, text);
        return true;
    }

    /// The four hex digits of a `\u` escape.
    bool ReadCode(unsigned& code)
    {
        // Near the end of the text this yields fewer than four characters, hence the check of the
        // size. Once all four are known to be hex digits, the conversion can't fail, so its result
        // is not looked at.
        const std::string_view digits = m_text.substr(m_at, kEscapedCodeLength);
        if (digits.size() != kEscapedCodeLength || digits.find_first_not_of(kHexDigits) != kEnd)
            return false;
        std::from_chars(digits.data(), digits.data() + digits.size(), code, kHexBase);
        m_at += kEscapedCodeLength;
        return true;
    }

    bool ReadNumber(std::string& number)
    {
        const std::size_t start = m_at;
        TakeOneOf("-");
        // A leading zero stands alone: of "012" just the 0 is taken, and ReadJsonValue, which
        // wants the end of the text next, refuses it.
        if (!TakeOneOf("0") && TakeDigits() == 0)
            return false;
        if (TakeOneOf(".") && TakeDigits() == 0)
            return false;
        if (TakeOneOf("eE")) {
            TakeOneOf("+-");
            if (TakeDigits() == 0)
                return false;
        }
        number = m_text.substr(start, m_at - start);
        return true;
    }

    std::string_view m_text;
    const JsonSyntax& m_syntax;
    std::size_t m_at = 0;
};

/// An integer of 64 bits, if `number` is one.
std::optional<Json::Value> IntegerOf(const std::string& number)
{
    // `number` must not be empty, which ReadNumber sees to by asking for a digit. The conversion
    // stops at a '.' or an 'e', so comparing `end` with `last` turns away "1.5" and also "1e3",
    // which becomes a real.
    const char* first = number.data();
    const char* last = first + number.size();
    std::int64_t negative = 0;
    if (number.front() == '-') {
        const auto [end, error] = std::from_chars(first, last, negative);
        return error == std::errc() && end == last ? std::optional(Json::Value(Json::Int64(negative))) : std::nullopt;
    }
    std::uint64_t positive = 0;
    const auto [end, error] = std::from_chars(first, last, positive);
    if (error != std::errc() || end != last)
        return std::nullopt;
    // 9223372036854775807 is the last to become an Int64. The next one up becomes a UInt64, and
    // 18446744073709551616 fits neither, so that NumberOf makes it a real.
    if (positive <= static_cast<std::uint64_t>(std::numeric_limits<Json::Int64>::max()))
        return Json::Value(static_cast<Json::Int64>(positive));
    return Json::Value(static_cast<Json::UInt64>(positive));
}

Json::Value NumberOf(const std::string& number)
{
    if (auto integer = IntegerOf(number))
        return std::move(*integer);
    double real = 0;
    const char* first = number.data();
    // Fails for a number out of range, such as "1e400". NaN equals nothing, itself included, so
    // whoever compares values has to treat it apart.
    if (std::from_chars(first, first + number.size(), real).ec != std::errc())
        return std::numeric_limits<double>::quiet_NaN();
    return real;
}

} // namespace

// The pointer leads into `members`, so it holds only until that list changes or goes away.
const JsonValue* JsonValue::MemberNamed(std::string_view name) const
{
    const JsonValue* found = nullptr;
    for (const Member& member : members) {
        if (member.name != name)
            continue;
        if (found)
            return nullptr;
        found = &member.value;
    }
    return found;
}

JsonReading ReadJsonValues(std::string_view text, const JsonSyntax& syntax)
{
    ValueReader reader(text, syntax);
    JsonReading reading;
    // Asked before each value, so an empty text is whole with no values. Nothing need part the
    // values: "1[2]" gives two.
    while (!(reading.whole = reader.AtEnd())) {
        if (!reader.Next(reading.values.emplace_back())) {
            // The failed read may have filled part of the value, which must not be taken for one
            // that was read.
            reading.values.pop_back();
            reading.cutShort = reader.RanOut();
            break;
        }
    }
    return reading;
}

std::optional<JsonValue> ReadJsonValue(std::string_view text, const JsonSyntax& syntax)
{
    ValueReader reader(text, syntax);
    JsonValue value;
    if (!reader.Next(value) || !reader.AtEnd())
        return std::nullopt;
    return value;
}

// Calls itself once for each level, so the value's depth, which `deepest` limits while reading,
// sets how much stack this needs.
Json::Value ToJsoncpp(const JsonValue& value)
{
    switch (value.kind) {
    case JsonValue::Null:
        return {};
    case JsonValue::Boolean:
        return value.text == "true";
    case JsonValue::Number:
        return NumberOf(value.text);
    case JsonValue::Text:
        return value.text;
    case JsonValue::Array: {
        Json::Value array(Json::arrayValue);
        for (const JsonValue& element : value.elements)
            array.append(ToJsoncpp(element));
        return array;
    }
    case JsonValue::Object:
        break;
    }
    Json::Value object(Json::objectValue);
    // Assigning replaces what an earlier member of that name left: {"a":1,"a":2} gives 2.
    for (const JsonValue::Member& member : value.members)
        object[member.name] = ToJsoncpp(member.value);
    return object;
}
