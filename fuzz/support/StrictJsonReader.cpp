/*
 * Reads a text straight into a Json::Value, or yields nothing if any of it is not as it should be.
 * Whole asks for one value and then the end of the text. Value picks a method by the first
 * character, and Object and Array call it again for what they hold. They all share one position,
 * and a method that fails may leave both that and its output half done, which does no harm because
 * Whole then drops the result.
 */
#include "StrictJsonReader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The libraries read no deeper; this reader recurses once for each level.
constexpr int kMaxDepth = 1000;

constexpr std::size_t kHexDigitsOfEscape = 4;
constexpr unsigned kHighSurrogates = 0xD800;
constexpr unsigned kLowSurrogates = 0xDC00;
constexpr unsigned kSurrogatesEnd = 0xE000;
constexpr unsigned kFirstBeyondPlane0 = 0x10000;
constexpr unsigned kSurrogateBits = 10;
constexpr unsigned kReplacement = 0xFFFD;
constexpr unsigned char kFirstNonControl = 0x20;

// Picks the shortest form that holds the code. U+00E9 needs two bytes: 0xC0 | 0x3 and 0x80 | 0x29,
// which is C3 A9.
void AppendUtf8(unsigned code, std::string& text)
{
    constexpr unsigned kBeyondOneByte = 0x80;
    constexpr unsigned kBeyondTwoBytes = 0x800;
    constexpr unsigned kLeadOfTwo = 0xC0;
    constexpr unsigned kLeadOfThree = 0xE0;
    constexpr unsigned kLeadOfFour = 0xF0;
    constexpr unsigned kFollowing = 0x80;
    constexpr unsigned kBitsEach = 6;
    constexpr unsigned kBitsOfEach = (1U << kBitsEach) - 1;
    const auto append = [&text](unsigned byte) { text += static_cast<char>(byte); };
    const auto following = [&](unsigned bytesAfter) {
        append(kFollowing | (code >> kBitsEach * bytesAfter & kBitsOfEach));
    };
    if (code < kBeyondOneByte) {
        append(code);
    } else if (code < kBeyondTwoBytes) {
        append(kLeadOfTwo | code >> kBitsEach);
        following(0);
    } else if (code < kFirstBeyondPlane0) {
        append(kLeadOfThree | code >> 2 * kBitsEach);
        following(1);
        following(0);
    } else {
        append(kLeadOfFour | code >> 3 * kBitsEach);
        following(2);
        following(1);
        following(0);
    }
}

class StrictReader {
public:
    explicit StrictReader(std::string_view text) : m_text(text) {}

    std::optional<Json::Value> Whole()
    {
        Json::Value value;
        if (!Value(value, 0))
            return std::nullopt;
        SkipBlanks();
        return m_at == m_text.size() ? std::optional(std::move(value)) : std::nullopt;
    }

private:
    bool Value(Json::Value& value, int depth)
    {
        SkipBlanks();
        if (m_at == m_text.size())
            return false;
        switch (m_text[m_at]) {
        case '{':
            // `depth` is how many objects and arrays are open around this value, so 1000 may
            // enclose one another, and the next is refused before the recursion goes on.
            return depth < kMaxDepth && Object(value, depth + 1);
        case '[':
            return depth < kMaxDepth && Array(value, depth + 1);
        case '"': {
            std::string text;
            if (!Text(text))
                return false;
            value = Json::Value(text);
            return true;
        }
        case 't':
            // Set before the word is checked: "tru" leaves true in `value`, but the read fails.
            value = true;
            return Take("true");
        case 'f':
            value = false;
            return Take("false");
        case 'n':
            value = Json::Value();
            return Take("null");
        default:
            return Number(value);
        }
    }

    bool Object(Json::Value& object, int depth)
    {
        object = Json::Value(Json::objectValue);
        ++m_at;
        if (TakePunctuation('}'))
            return true;
        do {
            SkipBlanks();
            std::string name;
            // The name has to be looked up before `object[name]` below, which creates the member.
            // A name given twice fails the whole text, whereas jsoncpp would keep just one of the
            // two.
            if (!Text(name) || !TakePunctuation(':') || object.isMember(name))
                return false;
            if (!Value(object[name], depth))
                return false;
        } while (TakePunctuation(','));
        return TakePunctuation('}');
    }

    bool Array(Json::Value& array, int depth)
    {
        array = Json::Value(Json::arrayValue);
        ++m_at;
        if (TakePunctuation(']'))
            return true;
        do {
            // The element is added as null first and then filled in place through the reference
            // that `append` returns.
            if (!Value(array.append(Json::Value()), depth))
                return false;
        } while (TakePunctuation(','));
        return TakePunctuation(']');
    }

    bool Text(std::string& text)
    {
        // Skips no white space, which is why Object does so before it reads a name.
        if (!Take("\""))
            return false;
        while (m_at < m_text.size()) {
            const char byte = m_text[m_at++];
            if (byte == '"')
                return true;
            // Compared as unsigned, or bytes beyond ASCII would count as control characters
            // wherever `char` is signed.
            if (static_cast<unsigned char>(byte) < kFirstNonControl)
                return false;
            if (byte != '\\')
                text += byte;
            else if (!Escape(text))
                return false;
        }
        return false;
    }

    bool Escape(std::string& text)
    {
        constexpr std::string_view kEscaped = "\"\\/bfnrt";
        constexpr std::string_view kBytes = "\"\\/\b\f\n\r\t";
        if (m_at == m_text.size())
            return false;
        // Position in one list gives the byte in the other: 't' is the eighth in both. A 'u' is
        // not among them and goes on to the hex digits.
        const std::size_t named = kEscaped.find(m_text[m_at]);
        if (named != std::string_view::npos) {
            text += kBytes[named];
            ++m_at;
            return true;
        }
        unsigned code = 0;
        if (!Take("u") || !HexCode(code))
            return false;
        if (code >= kHighSurrogates && code < kLowSurrogates) {
            unsigned low = 0;
            const std::size_t pair = m_at;
            if (Take("\\u") && HexCode(low) && low >= kLowSurrogates && low < kSurrogatesEnd)
                code = kFirstBeyondPlane0 + ((code - kHighSurrogates) << kSurrogateBits) + (low - kLowSurrogates);
            else
                m_at = pair; // What follows is read on its own.
        }
        AppendUtf8(code >= kHighSurrogates && code < kSurrogatesEnd ? kReplacement : code, text);
        return true;
    }

    bool HexCode(unsigned& code)
    {
        const std::string_view digits = m_text.substr(m_at, kHexDigitsOfEscape);
        constexpr int kHex = 16;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, kHex);
        // Each test catches something else: the size a text that ends too early, the error a first
        // character that is no hex digit, and `end` a later one, as in "12G4".
        if (digits.size() != kHexDigitsOfEscape || error != std::errc() || end != digits.data() + digits.size())
            return false;
        m_at += kHexDigitsOfEscape;
        return true;
    }

    bool Number(Json::Value& value)
    {
        const std::size_t begin = m_at;
        Take("-");
        // Either a single 0 or a run of digits. In "[01]" the 1 is left over where Array looks for
        // ',' or ']', so the text is refused.
        if (!Take("0") && SkipDigits() == 0)
            return false;
        bool real = false;
        if (Take(".")) {
            real = true;
            if (SkipDigits() == 0)
                return false;
        }
        if (Take("e") || Take("E")) {
            real = true;
            if (!Take("+"))
                Take("-");
            if (SkipDigits() == 0)
                return false;
        }
        const char* first = m_text.data() + begin;
        const char* last = m_text.data() + m_at;
        // An integer beyond 64 bits falls through and is read as a real, as 18446744073709551616
        // is. "1.0" and "1e2" are reals whatever their value, since they have a fraction or an
        // exponent.
        if (!real && Integer(first, last, value))
            return true;

        double number = 0;
        if (std::from_chars(first, last, number).ec == std::errc())
            value = number;
        else
            value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }

    // False for one beyond 64 bits.
    static bool Integer(const char* first, const char* last, Json::Value& value)
    {
        // Number has already found nothing but digits after the sign, so the conversion can fail
        // only for its range, and where it stopped need not be checked.
        if (*first == '-') {
            std::int64_t negative = 0;
            const bool fits = std::from_chars(first, last, negative).ec == std::errc();
            if (fits)
                value = Json::Value(static_cast<Json::Int64>(negative));
            return fits;
        }
        std::uint64_t positive = 0;
        if (std::from_chars(first, last, positive).ec != std::errc())
            return false;
        // Int64 is preferred wherever it fits, so that 5 has the same type here as in ToJsoncpp's
        // result, and UInt64 is left for what lies above 9223372036854775807.
        if (positive <= static_cast<std::uint64_t>(std::numeric_limits<Json::Int64>::max()))
            value = Json::Value(static_cast<Json::Int64>(positive));
        else
            value = Json::Value(static_cast<Json::UInt64>(positive));
        return true;
    }

    std::size_t SkipDigits()
    {
        const std::size_t begin = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            ++m_at;
        return m_at - begin;
    }

    // Moves on only if the whole word is there, so that several can be tried in turn at one place,
    // as Number does with "e" and "E".
    bool Take(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // White space before the character is skipped even if another one follows, which matters to no
    // caller, since it means nothing there.
    bool TakePunctuation(char punctuation)
    {
        SkipBlanks();
        return Take(std::string_view(&punctuation, 1));
    }

    void SkipBlanks()
    {
        while (m_at < m_text.size() && std::string_view(" \t\n\r").find(m_text[m_at]) != std::string_view::npos)
            ++m_at;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

} // namespace

std::optional<Json::Value> ReadStrictJson(std::string_view text)
{
    // The reader only looks at `text` and is gone after this call, while the result holds its own
    // copies of the strings.
    return StrictReader(text).Whole();
}
