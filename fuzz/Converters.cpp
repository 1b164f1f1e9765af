// The input is a JSON text, as a phone or a backup may hold it. It goes through the parser and every converter.

#include "Fuzzer.h"
#include "JsonReading.h"
#include "StrictJson.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

namespace {

// JSON as written, one value alone.
constexpr JsonSyntax kStrict{JsonSyntax::Comments::Refused, JsonSyntax::RepeatedNames::Refused, kLibrariesDeepest};

// What the written form promises of a real.
constexpr int kSignificantDigits = 16;

// Which of jsoncpp's two kinds holds an integer is its own choice, so they count as one.
enum class Kind {
    Null,
    Boolean,
    Integer,
    Real,
    Text,
    Array,
    Object
};

Kind KindOf(const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        return Kind::Null;
    case Json::booleanValue:
        return Kind::Boolean;
    case Json::intValue:
    case Json::uintValue:
        return Kind::Integer;
    case Json::realValue:
        return Kind::Real;
    case Json::stringValue:
        return Kind::Text;
    case Json::arrayValue:
        return Kind::Array;
    case Json::objectValue:
        break;
    }
    return Kind::Object;
}

std::string_view TextOf(const Json::Value& value)
{
    const char* begin = "";
    const char* end = begin;
    value.getString(&begin, &end);
    return {begin, static_cast<std::size_t>(end - begin)};
}

using SameReal = bool (*)(double expected, double actual);

bool Alike(const Json::Value& expected, const Json::Value& actual, SameReal sameReal);

bool AlikeElements(const Json::Value& expected, const Json::Value& actual, SameReal sameReal)
{
    for (Json::ArrayIndex index = 0; index < expected.size(); ++index) {
        if (!Alike(expected[index], actual[index], sameReal))
            return false;
    }
    return true;
}

bool AlikeMembers(const Json::Value& expected, const Json::Value& actual, SameReal sameReal)
{
    for (auto member = expected.begin(); member != expected.end(); ++member) {
        const char* nameEnd = nullptr;
        const char* name = member.memberName(&nameEnd);
        const Json::Value* found = actual.find(name, nameEnd);
        if (found == nullptr || !Alike(*member, *found, sameReal))
            return false;
    }
    return true;
}

/// Whether `actual` has the kinds, members, elements in their order, texts and integers of `expected`, and reals that
/// `sameReal` takes for its.
bool Alike(const Json::Value& expected, const Json::Value& actual, SameReal sameReal)
{
    const Kind kind = KindOf(expected);
    if (KindOf(actual) != kind)
        return false;
    switch (kind) {
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return expected.asBool() == actual.asBool();
    case Kind::Integer:
        return expected.isInt64() ? actual.isInt64() && expected.asInt64() == actual.asInt64()
                                  : !actual.isInt64() && expected.asUInt64() == actual.asUInt64();
    case Kind::Real:
        return sameReal(expected.asDouble(), actual.asDouble());
    case Kind::Text:
        return TextOf(expected) == TextOf(actual);
    case Kind::Array:
        return expected.size() == actual.size() && AlikeElements(expected, actual, sameReal);
    case Kind::Object:
        break;
    }
    return expected.size() == actual.size() && AlikeMembers(expected, actual, sameReal);
}

/// A real is written with 16 significant digits, which not every double needs and not every double has. What reads
/// back is the double nearest to those digits, so it lies within one unit of the 16th digit of `original`: half a
/// unit from the rounding to 16 digits, and at most as much again from the reading.
bool WithinWrittenDigits(double original, double readBack)
{
    if (!std::isfinite(original))
        return readBack == 0.0; // Written 0.0.

    char digits[2 * kSignificantDigits];
    const char* end = std::to_chars(std::begin(digits), std::end(digits), original, std::chars_format::scientific,
                                    kSignificantDigits - 1)
                          .ptr;
    const char* exponentAt = std::find(static_cast<const char*>(digits), end, 'e') + 1;
    int exponent = 0;
    std::from_chars(exponentAt + (*exponentAt == '+' ? 1 : 0), end, exponent);
    // The bound is itself rounded, by far less than a unit.
    constexpr long double kRoundingSteps = 8;
    constexpr long double kRounding = 1 + kRoundingSteps * std::numeric_limits<long double>::epsilon();
    const long double unit = std::pow(10.0L, exponent - (kSignificantDigits - 1)) * kRounding;

    if (std::isinf(readBack)) // 16 digits just below the top of the range may round beyond it.
        return std::signbit(readBack) == std::signbit(original) &&
               std::fabs(static_cast<long double>(original)) + unit > std::numeric_limits<double>::max();
    return std::fabs(static_cast<long double>(readBack) - original) <= unit;
}

// A real that the fuzzers' own reading leaves open matches any.
bool SameOrOpen(double expected, double actual)
{
    return std::isnan(expected) || expected == actual;
}

void CheckParser(const std::string& text, bool parsed, const Json::Value& root)
{
    const std::optional<JsonValue> strict = ReadJsonValue(text, kStrict);
    // Each level takes a bracket, so a text with fewer is never too deep.
    const auto opens = [](char c) { return c == '[' || c == '{'; };
    const bool shallow = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), opens)) < kLibrariesDeepest;
    Require(parsed || !shallow || (!strict && !IsStrictJson(text)), "all JSON is accepted");
    if (parsed && strict)
        Require(Alike(ToJsoncpp(*strict), root, SameOrOpen), "JSON is read as what it says", text);

    Json::Value elements(Json::arrayValue);
    const bool listed = json::parseElements(text, [&](const Json::Value& element) { elements.append(element); });
    Require(listed == parsed || !shallow, "both ways of parsing accept the same texts");
    if (parsed && root.isArray())
        Require(elements == root, "both ways of parsing give the same elements");
}

void CheckWriter(const Json::Value& root)
{
    const std::string written = json::toSimpleString(root);
    RequireJsonLine(written);
    Json::Value again;
    Require(json::parse(written, again), "what is written can be read", written);
    Require(Alike(root, again, WithinWrittenDigits), "what is written reads back as itself, to 16 digits", written);

    // And so it does for a reader that is not the libraries', which leaves open a real beyond the range of a double.
    const std::optional<JsonValue> own = ReadJsonValue(written, kStrict);
    Require(own.has_value(), "what is written is JSON", written);
    const auto withinOrOpen = [](double original, double readBack) {
        return std::isnan(readBack) || WithinWrittenDigits(original, readBack);
    };
    Require(Alike(root, ToJsoncpp(*own), withinOrOpen), "what is written says what it holds, to 16 digits", written);
}

template <class Record, class... Options>
void RequireWritable(const RecordList<Record>& list, Options... options)
{
    std::string written;
    CJsonConvert::JsonConvert(list, written, options...);
    RequireJsonLine(written);
}

template <class Record, class... WriteOptions>
void CheckRecord(const std::string& text, bool parsed, WriteOptions... options)
{
    auto record = boost::make_shared<Record>();
    Require(CJsonConvert::JsonConvert(text, record) == parsed, "a record is read from any text that parses");
    RequireWritable(RecordList<Record>{record}, options...);
}

template <class Record, class... ReadOptions>
void CheckList(const std::string& text, std::size_t count, ReadOptions... options)
{
    RecordList<Record> list;
    CJsonConvert::JsonConvert(text, list, options...);
    Require(list.size() == count, "each element gives one record");
    RequireWritable(list);
}

void CheckContacts(const std::string& text, std::size_t count)
{
    for (const auto platform : {DevicePlatform_Android, Korvex_DevicePlatform()}) {
        RecordList<Korvex_ContactInfo> contacts;
        CJsonConvert::JsonConvert_Contact(platform, text, contacts, OperationType_None);
        Require(contacts.size() == count, "each element gives one contact");
        for (const bool compact : {true, false}) {
            std::string written;
            CJsonConvert::JsonConvert_Contact(platform, contacts, written, compact);
            RequireJsonLine(written);
        }
    }
}

void CheckRecords(const std::string& text, bool parsed)
{
    CheckRecord<Korvex_PhotoInfo>(text, parsed);
    CheckRecord<Korvex_VideoInfo>(text, parsed);
    CheckRecord<Korvex_MusicInfo>(text, parsed);
    CheckRecord<Korvex_RingtoneInfo>(text, parsed);
    CheckRecord<Korvex_EBook>(text, parsed);
    CheckRecord<Korvex_FileInfo>(text, parsed);
    CheckRecord<KorvexVoiceMemo>(text, parsed, 0.0);

    Korvex_DeviceBasicInfo phone;
    std::string written;
    CJsonConvert::JsonConvert(text, phone);
    CJsonConvert::JsonConvert(phone, written);
    RequireJsonLine(written);
}

void CheckLists(const std::string& text, std::size_t count)
{
    CheckList<Korvex_PhotoAlbum>(text, count, OperationType_None);
    CheckList<Korvex_SMSInfo>(text, count, OperationType_None);
    CheckList<Korvex_CallHistoryInfo>(text, count, OperationType_Restore);
    CheckList<Korvex_BookMark>(text, count, OperationType_Restore);
    CheckList<Korvex_Notes>(text, count);
    CheckList<Korvex_APPInfo>(text, count);
    CheckList<Korvex_ContactGroupInfo>(text, count);
    CheckList<CommonPathParam>(text, count);
    CheckContacts(text, count);
}

} // namespace

void Fuzz(const std::string& input)
{
    Json::Value root;
    const bool parsed = json::parse(input, root);
    CheckParser(input, parsed, root);
    CheckWriter(root);
    if (root.isArray())
        CheckLists(input, root.size());
    else
        CheckRecords(input, parsed);
}
