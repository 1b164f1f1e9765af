#pragma once

#include <json/forwards.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fuzzers' own reading of JSON, to judge the libraries' reader by: it shares none of their code, so that a fault
// of theirs can't hide in a check that read the same way.
//
// It reads JSON as written, refusing a control character unescaped in a text. Bytes beyond ASCII pass unchecked, as
// they do in the libraries, and, as the libraries document, the escape of half a surrogate pair reads as U+FFFD, the
// character that replaces what cannot be decoded. What more it takes is for each fuzzer to choose (JsonSyntax).

/// How deep the libraries read a value. A reading that is to agree with theirs reads no deeper.
constexpr std::size_t kLibrariesDeepest = 1000;

struct JsonSyntax {
    enum class Comments {
        Refused,
        Accepted, ///< `/* */`, and `//` up to either line end, wherever white space may stand.
    };
    enum class RepeatedNames {
        Refused, ///< A name given twice in one object makes the object unreadable.
        Kept,    ///< Every member is kept, in the order written, for the reader of the value to judge.
    };

    Comments comments;
    RepeatedNames repeatedNames;
    std::size_t deepest; ///< How many arrays and objects may enclose one another.
};

/// A JSON value as the fuzzers read it.
struct JsonValue {
    enum Kind {
        Null,
        Boolean,
        Number,
        Text,
        Array,
        Object,
    };
    struct Member;

    /// None if this is no object or has no member of that name, or more than one, which leaves it open which counts.
    const JsonValue* MemberNamed(std::string_view name) const;

    Kind kind = Null;
    std::string text; ///< A text's characters in UTF-8, or a number or boolean as it was written.
    std::vector<JsonValue> elements;
    std::vector<Member> members;
};

struct JsonValue::Member {
    std::string name;
    JsonValue value;
};

struct JsonReading {
    std::vector<JsonValue> values; ///< One after another, up to the first text that is none.
    bool whole = false;            ///< Those are all of the text, but for white space (and comments, if taken).
    bool cutShort = false;         ///< The text ends inside the value that follows those, which no reader can take.
};

/// Every value of `text`, as many as follow one another.
JsonReading ReadJsonValues(std::string_view text, const JsonSyntax& syntax);

/// The value of `text`, if it is one value and nothing else but white space (and comments, if taken).
std::optional<JsonValue> ReadJsonValue(std::string_view text, const JsonSyntax& syntax);

/// `value` as jsoncpp holds one, with a number's kind chosen by what it says: an integer is an Int64 when it fits, or
/// else a UInt64 when it fits. Every other number is a real, and a real beyond the range of a double, too large or
/// too small, is NaN: what a reader makes of it is its own choice. Of a name given twice, the last member counts.
Json::Value ToJsoncpp(const JsonValue& value);
