#include "json/JsonText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <optional>
#include <random>

using namespace std::string_literals;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

Json::Value Parsed(const std::string& text)
{
    Json::Value root;
    EXPECT_TRUE(json::parse(text, root)) << text;
    return root;
}

std::optional<std::string> Rewritten(const std::string& text)
{
    Json::Value root = "stale";
    if (json::parse(text, root))
        return json::toSimpleString(root);
    EXPECT_TRUE(root.isNull()) << text;
    return std::nullopt;
}

std::optional<std::string> RewrittenByElement(const std::string& text)
{
    Json::Value array(Json::arrayValue);
    if (!json::parseElements(text, [&](const Json::Value& element) { array.append(element); }))
        return std::nullopt;
    return json::toSimpleString(array);
}

void ExpectReadAs(const std::string& text, const std::optional<std::string>& expected)
{
    EXPECT_EQ(Rewritten(text), expected) << text;
    const bool hasNoElements = expected && expected->front() != '[';
    EXPECT_EQ(RewrittenByElement(text), hasNoElements ? "[]" : expected) << text;
}

TEST(JsonWriting, IsCompactWithMembersInByteOrder)
{
    Json::Value sparse;
    sparse[1] = -7;
    sparse[3] = true;
    const Json::Value value = json::object(
        {{"Size", 1024.0}, {"é", Json::objectValue}, {"a", Json::arrayValue}, {"Path", "/sdcard/é"}, {"ID", sparse}});
    EXPECT_EQ(json::toSimpleString(value),
              R"({"ID":[null,-7,null,true],"Path":"/sdcard/é","Size":1024.0,"a":[],"é":{}})");
}

TEST(JsonWriting, EscapesOnlyWhatJsonRequires)
{
    Json::Value value;
    value["\0\""s] = "\"\\\b\f\n\r\t\0\x1b\x1f \x7f/中"s;
    EXPECT_EQ(json::toSimpleString(value), R"({"\u0000\"":"\"\\\b\f\n\r\t\u0000\u001B\u001F )"
                                           "\x7f/中\"}");
}

TEST(JsonWriting, RealsKeepOneTrailingZeroAndAreAlwaysValid)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},
        {0.5, "0.50"},
        {-27.1, "-27.10"},
        {4.012, "4.0120"},
        {1.0 / 3, "0.3333333333333333"},
        {5368709121.0, "5368709121.0"},
        {0.0001, "0.00010"},
        {0.00001, "1.000000000000000e-05"},
        {1e15, "1000000000000000.0"},
        {1e20, "1.000000000000000e+20"},
        {kInfinity, "0.0"},
        {-kInfinity, "0.0"},
        {std::nan(""), "0.0"},
    };
    for (const auto& [real, text] : cases)
        EXPECT_EQ(json::toSimpleString(real), text);
}

TEST(JsonWriting, RealsHaveTheDigitsThatPrintfGives)
{
    std::mt19937_64 random(1);
    for (int exponent = -90; exponent < 10; ++exponent) {
        const double real = -std::ldexp(static_cast<double>(random() >> 11), exponent);
        char printed[32];
        std::snprintf(printed, sizeof printed, "%#.16g", real);
        EXPECT_EQ(json::asDouble(Parsed(json::toSimpleString(real))), std::strtod(printed, nullptr)) << printed;
    }
}

TEST(JsonParsing, TakesTheFirstValueOfAnyKindAndSkipsComments)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"},
        {" null ", "null"},
        {"[ ]", "[]"},
        {"[1 ,\n\"a\",{\"b\":[2.5]},true]] junk \"", R"([1,"a",{"b":[2.50]},true])"},
        {"1.5.5", "1.50"},
        {"// 1.5 \"\n[/* none */]", "[]"},
        {R"([{"a"/*"*/:/**/1e2}/***/,-0.25 // ])"
         "\n] /*",
         R"([{"a":100.0},-0.250])"},
        {R"(["1.5 /* no */ // \" \\",2.5])", R"(["1.5 /* no */ // \" \\",2.50])"},
        {R"({"a":1.5,"a":0})", R"({"a":0})"},
    };
    for (const auto& [text, expected] : cases)
        ExpectReadAs(text, expected);
}

TEST(JsonParsing, RefusesMalformedText)
{
    for (const char* text : {"",      " ",     "/* */",      "[",         "[1",    "[1,",   "[1,]",          "[,1]",
                             "[1 2]", "[1}",   "[1-2.5]",    "[1..]",     "[1e]",  "-.",    "[1/2]",         "[1 /* ]",
                             "[\"a]", "[\"\\", R"(["\ud83)", R"(["\x"])", "{a:1}", "[NaN]", "\xEF\xBB\xBF[]"})
        ExpectReadAs(text, std::nullopt);
}

TEST(JsonParsing, HalfAnEmojiDoesNotCostTheWholeText)
{
    ExpectReadAs(R"(["\ud83d\ude00","cut \ud83d","\uD83D\u0041","\ude00\ud83d\ud83d\ude00","\\ud83d"])",
                 "[\"😀\",\"cut \uFFFD\",\"\uFFFDA\",\"\uFFFD\uFFFD😀\",\"\\\\ud83d\"]");
}

TEST(JsonParsing, DeepNestingFailsWithoutThrowing)
{
    const auto nested = [](int depth) { return std::string(depth, '[') + "0.50" + std::string(depth, ']'); };
    ExpectReadAs(nested(990), nested(990));
    EXPECT_EQ(Rewritten(nested(1000000)), std::nullopt);
    EXPECT_EQ(RewrittenByElement(nested(1000000)), std::nullopt);
}

TEST(JsonParsing, WideTextsBecomeUtf8)
{
    Json::Value root;
    ASSERT_TRUE(json::parse(L"/* kept */ {\"ShowName\":\"é😀\"}"s, root, true));
    EXPECT_EQ(json::asString(json::member(root, "ShowName")), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(root.getComment(Json::commentBefore), "/* kept */");
    EXPECT_EQ(json::wideValue(L"中"), Json::Value("\xE4\xB8\xAD"));
}

TEST(JsonReading, EveryKindConvertsWithoutError)
{
    const struct {
        const char* text;
        const char* asString;
        int asInt;
        double asDouble;
        unsigned size;
    } cases[] = {
        {"null", "", 0, 0, 0},
        {"true", "true", 1, 1, 0},
        {"false", "false", 0, 0, 0},
        {"123", "", 123, 123, 0},
        {"-12.9", "", -12, -12.9, 0},
        {"\"45\"", "45", 0, 0, 0},
        {"[1,2]", "", 0, 0, 2},
        {"{\"a\":1}", "", 0, 0, 1},
        {"5000000000", "", INT_MAX, 5e9, 0},
        {"-100000000000000000000000", "", INT_MIN, -1e23, 0},
        {"1e999", "", INT_MAX, kInfinity, 0},
        {"1e-999", "", 0, 0, 0},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.text);
        const Json::Value value = Parsed(expected.text);
        EXPECT_EQ(json::asString(value), expected.asString);
        EXPECT_EQ(json::asInt(value), expected.asInt);
        EXPECT_EQ(json::asDouble(value), expected.asDouble);
        EXPECT_EQ(json::size(value), expected.size);
        EXPECT_TRUE(json::member(value, "b").isNull());
        EXPECT_FALSE(json::isMember(value, "b"));
        EXPECT_TRUE(json::element(value, 2).isNull());
    }
}

TEST(JsonReading, OnlyArraysHaveElementsAndOnlyObjectsMembers)
{
    const Json::Value object = Parsed(R"({"0":[4,5],"none":null})");
    EXPECT_EQ(json::element(json::member(object, "0"), 1), 5);
    EXPECT_TRUE(json::isMember(object, "none"));
    EXPECT_TRUE(json::element(object, 0).isNull());
    EXPECT_TRUE(json::elements(object).begin() == json::elements(object).end());
}

TEST(JsonLocale, NumbersAreTheSameWhereTheDecimalMarkIsAComma)
{
    const TempDir folder;
    ASSERT_EQ(std::system(("localedef -i de_DE -f ISO-8859-1 '" + folder / "comma" + "'").c_str()), 0);
    {
        const ScopedEnv path("LOCPATH", folder.Path());
        ASSERT_NE(std::setlocale(LC_ALL, "comma"), nullptr);
    }
    ASSERT_EQ(std::to_string(0.5), "0,500000");

    struct DecimalComma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale::global(std::locale(std::locale::classic(), new DecimalComma));

    ExpectReadAs("[1024.0,0.50,1.234,1e-7,1234567]", "[1024.0,0.50,1.2340,1.000000000000000e-07,1234567]");
    std::locale::global(std::locale::classic());
}

} // namespace
