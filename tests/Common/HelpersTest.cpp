#include "AppUtil.h"
#include "FormatUtil.h"
#include "GUIDHelp.h"
#include "TestSupport.h"
#include "TimeCovert.h"
#include "Variant.h"
#include "format_utility.h"
#include "writelog.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <gmock/gmock.h>

#include <cmath>
#include <ctime>

using namespace std::string_literals;
using testing::ElementsAre;
using testing::MatchesRegex;

namespace {

std::vector<std::string> g_lines;

} // namespace

TEST(Log, FormsLinesOnlyWhileOnAndStaysOnOnceSetTo1)
{
    const TempDir dir;
    CWriteLog::SetObserver([](const std::string& line) { g_lines.push_back(line); });
    CWriteLog* log = CWriteLog::Get();

    log->WriteAndroidLog("before");
    for (const int enable : {2, 0, 1, 0}) {
        log->InitLog((dir / "file.log").c_str(), enable);
        log->WriteAndroidLog(std::to_string(enable));
    }
    log->WriteIOSLog(nullptr);
    CWriteLog::SetObserver(nullptr);
    log->WriteAndroidLog("unseen");

    EXPECT_THAT(g_lines, ElementsAre("Dravelin---2", "Dravelin---1", "Dravelin---0", "Glostrel---"));
    EXPECT_THAT(ListFiles(dir.Path()), testing::IsEmpty());
}

TEST(TimeZone, IsTheTrueOffset)
{
    for (const auto& [zone, offset] : {std::pair{"XXX-5:30", 19800}, {"XXX+10", -36000}, {"XXX-14", 50400}}) {
        const ScopedEnv tz("TZ", zone);
        EXPECT_EQ(CTimeCovert::GetTimeZone(), offset);
    }
}

TEST(TimeText, CountsFromTheEpochAndAddsOnlyTheGivenZone)
{
    const ScopedEnv tz("TZ", "XXX-2");
    EXPECT_EQ(CTimeCovert::iTunesTimeSpanToString_1970(0, 0), "1970/01/01 00:00:00");
    EXPECT_EQ(CTimeCovert::iTunesTimeSpanToString_1970(4102444800, 60), "2100/01/01 00:01:00");
    EXPECT_EQ(CTimeCovert::iTunesTimeSpanToString_2001(86399.9, 0), "2001/01/01 23:59:59");
    EXPECT_EQ(CTimeCovert::iTunesTimeSpanToString_2001(-1.9, 0), "2000/12/31 23:59:59");
    EXPECT_EQ(CTimeCovert::iTunesTimeSpanToString_1904(0, 0), "1904/01/01 00:00:00");
    EXPECT_EQ(CTimeCovert::LocalTimeSpanToString_1970(0, 0), "1970/01/01 02:00:00");
    EXPECT_EQ(CTimeCovert::LocalTimeSpanToString_2001(0, -3600), "2000/12/31 23:00:00");
    EXPECT_EQ(CTimeCovert::ConvertToPhotoTimeSpan(-0.5), 3061152000);
    EXPECT_EQ(CTimeCovert::CurrentTimeToiTunesTimeSpan_2001(978307200.9, 5), 0);

    for (const double absurd : {1e300, -1e300, std::nan("")})
        EXPECT_THAT(CTimeCovert::iTunesTimeSpanToString_2001(absurd, 0), MatchesRegex("-?[0-9]+/../.. ..:..:.."));
}

TEST(TimeText, IsReadBeyond2038AndRefusedForADateThatDoesNotExist)
{
    const ScopedEnv tz("TZ", "XXX-2");
    EXPECT_EQ(CTimeCovert::StringToTimeSpan_1970("2100/01/01", 0), 4102444800);
    EXPECT_EQ(CTimeCovert::StringToTimeSpan_1970("1970/01/01 00:00:00", -1), 1);
    EXPECT_EQ(CTimeCovert::StringToTimeSpan_2001("2001/01/01 00:01:00", -1), 60);
    EXPECT_EQ(CTimeCovert::StringToTimeSpan_2001("2001-01-01 02:01:00", 0), 60);
    EXPECT_EQ(CTimeCovert::StringToTimeSpan_2001("2100-01-01 00:00:00", 100), 3124137500);
    for (const char* text : {"soon", "2023/02/29", "2001-01-01", "67537/01/01"})
        EXPECT_THROW(CTimeCovert::StringToTimeSpan_1970(text, 0), std::out_of_range) << text;
}

TEST(CurrentTime, IsThatOfTheLocalWallClock)
{
    const ScopedEnv tz("TZ", "XXX-2");
    const double before = std::time(nullptr);
    const double readings[] = {
        CTimeCovert::CurrentTimeToiTunesTimeSpan_1970(0) - 7200,
        CTimeCovert::CurrentTimeToiTunesTimeSpan_2001(7200) + 978307200,
        CTimeCovert::CurrentTimeToiTunesTimeSpan_1904(7200) - 2082844800,
        CTimeCovert::StringToTimeSpan_1970("", 7200),
        CTimeCovert::StringToTimeSpan_1970(CTimeCovert::LocalTimeSpanToString(), 7200),
    };
    EXPECT_THAT(readings, testing::Each(testing::AllOf(testing::Ge(before), testing::Le(std::time(nullptr)))));
}

TEST(Guid, IsRandomInEachOfItsForms)
{
    const std::string grouped = "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}";
    EXPECT_THAT(CGUIDHelp::CreateGUID_D(), MatchesRegex(grouped));
    EXPECT_THAT(CGUIDHelp::CreateGUID_B(), MatchesRegex("\\{" + grouped + "\\}"));
    EXPECT_THAT(CGUIDHelp::CreateGUID_N(), MatchesRegex("[0-9A-F]{32}"));
    EXPECT_NE(CGUIDHelp::CreateGUID_N(), CGUIDHelp::CreateGUID_N());
    EXPECT_EQ(CGUIDHelp::CreatePID() & 0xF000, 0x4000);
}

TEST(Guid, ConvertsBetweenTextBytesAndNumbers)
{
    CVariant guid;
    CGUIDHelp::ConvertStringToBinGUID("00112233-4455-6677-8899-aabbccddeeff0123", guid);
    EXPECT_EQ(guid.ToString(), "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF"s);
    CGUIDHelp::ConvertStringToBinGUID("abcdef01-", guid);
    EXPECT_EQ(CGUIDHelp::ConvertBinGUIDToString(guid), "ABCDEF01-0000-0000-0000-000000000000");
    CGUIDHelp::CreateGUIDByID(-2, guid);
    EXPECT_EQ(CGUIDHelp::ConvertBinGUIDToString(guid), "00000000-0000-0000-0000-0000FFFFFFFE");

    EXPECT_EQ(CGUIDHelp::ConvertHexStringToNumber("fFg1"), 0xFF01);
    EXPECT_EQ(CGUIDHelp::ConvertHexStringToNumber("1FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(CGUIDHelp::ConvertNumberToHexString(0x1AB), "00000000000001AB");
}

TEST(HexText, IsWrittenInUpperCaseAndReadInEither)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(ku::text::format_utility_t<char>::bytes_to_hex_string(bytes, 3), "00AB7F");
    EXPECT_EQ(CFormatUtil::bytes_to_hex_string(nullptr, 3), "");
    EXPECT_EQ(CGUIDHelp::bytes_to_hex_string(bytes, -1), "");

    char digits[] = "...";
    EXPECT_EQ(byte_to_hex(0xC4, digits, 2), 1);
    EXPECT_FALSE(CFormatUtil::byte_to_hex(0x11, digits, 1));
    EXPECT_STREQ(digits, "C4.");

    EXPECT_EQ(CFormatUtil::hex_string_to_bytes("a1B2"), "\xA1\xB2");
    EXPECT_EQ(CFormatUtil::hex_string_to_bytes("a1B"), "");
    EXPECT_EQ(CFormatUtil::hex_string_to_bytes("a1z2"), "");
    unsigned char small[1];
    EXPECT_EQ(CFormatUtil::hex_string_to_bytes(reinterpret_cast<const unsigned char*>("a1B2"), 4, small, 1), -1);
}

TEST(Variant, KnowsItsTypeAndText)
{
    const struct {
        CVariant value;
        unsigned int type;
        const char* text;
        long long number;
    } cases[] = {
        {CVariant(), 0, "", 0},
        {"12", 1, "12", 0},
        {static_cast<unsigned char>(65), 2, "A", 65},
        {static_cast<short>(-3), 3, "-3", -3},
        {5, 5, "5", 5},
        {5000000000LL, 7, "5000000000", 5000000000},
        {0.1F, 9, "0.100000001", 0},
        {0.1, 10, "0.10000000000000001", 0},
        {1.0, 10, "1", 0},
        {true, 11, "1", 1},
        {CVariant::Array(), 12, "TYPE_ARRAY", 0},
        {CVariant::Dictionary(), 13, "TYPE_DICT", 0},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.value.m_vType, test.type);
        EXPECT_EQ(test.value.ToString(), test.text);
        EXPECT_EQ(test.value.ToInt(), test.number);
    }
    EXPECT_THROW(CVariant(5).Get<short>(), boost::bad_any_cast);
    EXPECT_EQ(CVariant(5).Get(), "");
}

TEST(Variant, BecomesAContainerWithItsFirstValue)
{
    CVariant dictionary, array;
    dictionary.Add("a", CVariant());
    EXPECT_EQ(dictionary.m_vType, 0U);
    dictionary.Add("a", 1);
    dictionary.Add("a", 2);
    dictionary.Add(3);
    ASSERT_EQ(dictionary.Get<CVariant::Dictionary>().size(), 1U);
    EXPECT_EQ(dictionary.Get<CVariant::Dictionary>().at("a").ToInt(), 1);

    array.Add("x");
    array.Add(dictionary);
    EXPECT_EQ(array.Get<CVariant::Array>().at(1).ToString(), "TYPE_DICT");
}

TEST(Variant, SharesABufferWithItsCopiesAndHandsItOver)
{
    CVariant buffer, target = 7;
    CFormatUtil::string_to_bytes("a\0c"s, buffer);
    CVariant copy = buffer;
    (*copy.GetP<CVariant::Buffer>())[0] = 'z';

    buffer.Detach(&target);
    EXPECT_EQ(buffer.m_vType, 0U);
    EXPECT_EQ(target.m_vType, 14U);
    EXPECT_EQ(target.ToString(), "z\0c"s);
}

TEST(PairingCode, GivesAnAddressOnlyWithFourBytes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0A00fF07", "10.0.255.7"},
        {"0102", "192.168.1.2"},
        {"c0a801f", "192.168.1.15"},
        {"zz1z-100", "0.1.0.0"},
        {"c0a801", ""},
        {"c0a801020", ""},
        {"012", ""},
        {"", ""},
    };
    for (const auto& [code, address] : cases)
        EXPECT_EQ(CAppUtil::ParseIP(code), address) << code;
}

TEST(LocalAddresses, AreAppendedAndIncludeLoopback)
{
    std::vector<std::string> addresses = {"9.9.9.9"};
    CAppUtil::GetLocalIPList(addresses);
    EXPECT_EQ(addresses.front(), "9.9.9.9");
    EXPECT_THAT(addresses, testing::Contains("127.0.0.1"));
    EXPECT_THAT(addresses, testing::Each(MatchesRegex("([0-9]+\\.){3}[0-9]+")));
}

TEST(Replace, SkipsWhatItPutInAndStopsAtTheCount)
{
    EXPECT_EQ(CAppUtil::Replace("aaa", "a", "aa", 1000), "aaaaaa");
    EXPECT_EQ(CAppUtil::Replace("abc", "x", "y", 1000), "abc");
    EXPECT_EQ(CAppUtil::Replace("a.b.c.d", ".", "", 2), "abc.d");
    EXPECT_EQ(CAppUtil::Replace("a.b.c", ".", "-", 0), "a-b.c");
    EXPECT_EQ(CAppUtil::Replace("ab", "", "x", 3), "xxxab");
}

TEST(UrlEncode, KeepsOnlyLettersDigitsSlashAndDot)
{
    std::string text = "aZ09/. -_~%&=+:@[`{\0\xE4"s;
    CAppUtil::URLEncode(text, text);
    EXPECT_EQ(text, "aZ09/.%20%2D%5F%7E%25%26%3D%2B%3A%40%5B%60%7B%00%E4");
}

TEST(CompareVersion, ComparesTheNumbersThatBothHave)
{
    EXPECT_EQ(CAppUtil::CompareVersion("1.10", "1.9"), 1);
    EXPECT_EQ(CAppUtil::CompareVersion("1.x", "2.x"), -1);
    EXPECT_EQ(CAppUtil::CompareVersion("2..1", "2.1"), 0);
    EXPECT_EQ(CAppUtil::CompareVersion("1.2", "1.2.1"), 0);
    EXPECT_EQ(CAppUtil::CompareVersion("", "1"), 0);
    EXPECT_THROW(CAppUtil::CompareVersion("1.2b", "1.2"), boost::bad_lexical_cast);
}
