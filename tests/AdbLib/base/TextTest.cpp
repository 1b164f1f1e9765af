/*
 * Checks the text helpers at their edges: splitting and joining, trimming, prefix and suffix
 * comparison, integer parsing, formatting, shell quoting, hex dumps and forward targets. The
 * functions are called directly, with tables for the parsing and forwarding cases, and the tests
 * share no state.
 */
#include "base/adb_utils.h"
#include "base/string_utils.h"
#include "base/stringprintf.h"

#include <gmock/gmock.h>

#include <optional>

using namespace bridge::base;
using testing::ElementsAre;

TEST(AdbText, SplitKeepsEmptyPiecesAndJoinPutsThemBack)
{
    // The separators form a set, and five of them give six pieces, empty ones included.
    EXPECT_THAT(Split(",a,,b:c,", ",:"), ElementsAre("", "a", "", "b", "c", ""));
    EXPECT_THAT(Split("", ","), ElementsAre(""));
    EXPECT_THAT(Split("a,b", ""), ElementsAre("a,b"));

    EXPECT_EQ(Join(std::vector<std::string>{"", "a", ""}, "--"), "--a--");
    EXPECT_EQ(Join(std::vector<const char*>{"ls", "-l"}, ' '), "ls -l");
    EXPECT_EQ(Join(std::vector<std::string>{}, ','), "");
}

TEST(AdbText, EndsOfATextAreTrimmedAndCompared)
{
    EXPECT_EQ(Trim("  a b \n"), "a b");
    EXPECT_EQ(Trim(" \t\r\n"), "");

    EXPECT_TRUE(StartsWith("host:x", "host"));
    EXPECT_FALSE(StartsWith("hos", "host"));
    EXPECT_FALSE(StartsWith("Host", "host"));
    EXPECT_TRUE(StartsWithIgnoreCase("Host:x", "hOST"));
    EXPECT_TRUE(EndsWith("a.apk", ".apk"));
    EXPECT_FALSE(EndsWith("a.APK", ".apk"));
    EXPECT_TRUE(EndsWithIgnoreCase("a.APK", ".apk"));
    EXPECT_FALSE(EndsWithIgnoreCase("apk", ".apk"));
}

TEST(AdbText, ParseIntTakesOneWholeNumberInRange)
{
    // The range is -5 to 100, so -6 and 101 fall just outside. A leading zero does not mean octal:
    // `012` is 12. 4294967297 is 2^32 + 1, which would become 1 in 32 bits. On failure `value` has
    // to keep its 999.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0x1f", 31}, {"0X1F", 31}, {"012", 12}, {" +7", 7},         {"-5", -5},
        {"100", 100}, {"-6", {}},   {"101", {}}, {"12a", {}},        {"1 ", {}},
        {"", {}},     {" ", {}},    {"0x", {}},  {"4294967297", {}}, {"99999999999999999999", {}},
    };
    for (const auto& [text, expected] : cases) {
        int value = 999;
        EXPECT_EQ(ParseInt(std::string(text), &value, -5, 100), expected.has_value()) << text;
        EXPECT_EQ(value, expected.value_or(999)) << text;
    }
}

TEST(AdbText, FormattedTextIsWholeAtAnyLength)
{
    // With `42` behind them the middle lengths make 1023, 1024 and 1025 characters, around the
    // point where a 1024-byte buffer with its terminator is full.
    for (const size_t length : {0, 1021, 1022, 1023, 5000}) {
        const std::string word(length, 'x');
        EXPECT_EQ(StringPrintf("%s%d", word.c_str(), 42), word + "42");

        std::string doubled = word;
        // The argument points into the string being extended, so the text must be formatted before
        // that string changes.
        StringAppendF(&doubled, "%s!", doubled.c_str());
        EXPECT_EQ(doubled, std::string(2 * length, 'x') + "!");
    }
}

TEST(AdbText, EscapedWordIsQuotedAroundEachOfItsQuotes)
{
    EXPECT_EQ(escape_arg(""), "''");
    EXPECT_EQ(escape_arg("$(x) \"y\" \\"), R"('$(x) "y" \')");
    // Each inner quote closes the quoted part, adds an escaped quote and opens a new part.
    EXPECT_EQ(escape_arg("a'b''"), R"('a'\''b'\'''\''')");
}

TEST(AdbText, HexDumpShowsSixteenBytesAtMost)
{
    // The length is passed because the zero byte would end a C string; unprintable bytes show as
    // dots.
    EXPECT_EQ(dump_hex("A\0B\xff", 4), "410042ff A.B.");
    EXPECT_EQ(dump_hex("0123456789abcdefg", 17), "30313233343536373839616263646566 0123456789abcdef");
}

TEST(AdbText, ForwardTargetsNeedUsablePorts)
{
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"tcp:0", "tcp:5037", ""},
        {"localabstract:foo", "tcp:70000", ""},
        {"tcp:-1", "tcp:0", "Invalid source port: '-1'"},
        {"tcp:1", "tcp:0", "Invalid destination port: '0'"},
        {"tcp:1", "tcp:x", "Invalid destination port: 'x'"},
    };
    for (const auto& [source, dest, expected] : cases) {
        std::string error;
        EXPECT_EQ(forward_targets_are_valid(source, dest, &error), expected.empty()) << source << " " << dest;
        EXPECT_EQ(error, expected);
    }
}
