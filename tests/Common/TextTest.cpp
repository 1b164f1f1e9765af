#include "RegHelp.h"
#include "TestSupport.h"
#include "Variant.h"
#include "format_utility.h"
#include "last_error.h"
#include "string_utility.h"
#include "transcode.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <gmock/gmock.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale>

using namespace ku::text::transcode;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::FieldsAre;

using Format = ku::text::format_utility_t<char>;
using WideFormat = ku::text::format_utility_t<wchar_t>;
using Strings = ku::text::string_utility_t<char>;
using WideStrings = ku::text::string_utility_t<wchar_t>;

namespace {

// The output's type picks the overload.
template <class Out, class Char>
Out Converted(void (*conversion)(const Char*, unsigned int, Out&), const std::basic_string<Char>& text)
{
    Out out(3, 'x');
    conversion(text.data(), text.size(), out);
    return out;
}

} // namespace

TEST(NumberText, IsCompleteAtAnyMagnitude)
{
    EXPECT_EQ(Format::to_string(INT_MIN), "-2147483648");
    EXPECT_EQ(Format::to_string(UINT_MAX), "4294967295");
    EXPECT_EQ(Format::to_string(ULONG_MAX), "18446744073709551615");
    EXPECT_EQ(WideFormat::to_string(LONG_MIN), L"-9223372036854775808");
    EXPECT_EQ(WideFormat::to_string(0.25F), L"0.250000");
    EXPECT_THAT(Format::to_string(-DBL_MAX), testing::MatchesRegex("-17976931348623157[0-9]{292}\\.000000"));
}

TEST(NumberText, IsReadAsFarAsItGoes)
{
    EXPECT_EQ(Format::str_to_sint32(" -44x"), -44);
    EXPECT_EQ(Format::str_to_sint32("0x10"), 0);
    EXPECT_EQ(Format::str_to_sint32("010"), 10);
    EXPECT_EQ(Format::str_to_sint32(nullptr), 0);
    EXPECT_EQ(WideFormat::str_to_sint32(L"0x10"), 16);
    EXPECT_EQ(WideFormat::str_to_sint32(L"010"), 8);
    EXPECT_EQ(WideFormat::str_to_uint32(L"7\u0131"), 7U); // The low byte of U+0131 is the digit 1.
    EXPECT_EQ(Format::str_to_uint64("18446744073709551615"), ULONG_MAX);
    EXPECT_EQ(Format::str_to_sint64("-5000000000"), -5000000000);
    EXPECT_EQ(WideFormat::str_to_sint64(L"-5000000000"), -5000000000);
    EXPECT_EQ(WideFormat::str_to_float32(L"1.5e1kg"), 15.0F);
    EXPECT_EQ(Format::str_to_float64("abc"), 0.0);
    EXPECT_TRUE(Format::str_to_bool("TRUE"));
    EXPECT_TRUE(WideFormat::str_to_bool(L"1"));
    EXPECT_FALSE(Format::str_to_bool("yes"));
}

TEST(SizeText, ChangesUnitOnlyAboveAPowerOf1024)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0B"}, {1024, "1024B"}, {1025, "1.00KB"},   {1048576, "1024.00KB"}, {1572864, "1.50MB"},
        {-1, ""},  {NAN, ""},       {0x1p31, "2.00GB"}, {0x1p42, "4.00TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Format::kilo_format(bytes), text);
}

TEST(SplitString, CutsAtTheWholeDelimiter)
{
    const struct {
        const char* text;
        const char* delimiter;
        bool keepEmpty;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", ",", false, {"a", "b"}}, {"a,,b", ",", true, {"a", "", "b"}},   {",a", ",", true, {"", "a"}},
        {"a,", ",", true, {"a"}},         {"a::b:c", "::", false, {"a", "b:c"}}, {",", ",", false, {}},
    };
    for (const auto& test : cases) {
        std::vector<std::string> pieces = {"old"};
        EXPECT_EQ(Strings::split_string(test.text, test.delimiter, pieces, test.keepEmpty), test.pieces.size());
        EXPECT_EQ(pieces, test.pieces) << test.text;
    }

    std::vector<std::string> untouched = {"old"};
    EXPECT_EQ(Strings::split_string("", ",", untouched, false), 0U);
    EXPECT_EQ(Strings::split_string("a", "", untouched, false), 0U);
    EXPECT_THAT(untouched, ElementsAre("old"));
}

TEST(LetterCase, IsIgnoredInSearchesAndComparisons)
{
    const char* text = "Hello World";
    EXPECT_EQ(Strings::find_nocase(text, "wORLD"), text + 6);
    EXPECT_EQ(Strings::find_nocase(text, "worlds"), nullptr);
    EXPECT_EQ(Strings::find_nocase(text, ""), nullptr);

    EXPECT_EQ(Strings::compare_nocase("Content-Length", "content-LENGTH"), 0);
    EXPECT_LT(Strings::compare_nocase("a", "B"), 0);
    EXPECT_LT(Strings::compare_nocase("_", "A"), 0);
    EXPECT_LT(Strings::compare_nocase("a", "ab"), 0);
    EXPECT_GT(Strings::compare_nocase("\xE4", "z"), 0);
    EXPECT_EQ(WideStrings::compare_nocase(L"ab\u4E2D", L"AB\u4E2D"), 0);
    EXPECT_GT(WideStrings::compare_nocase(L"ab", L"A"), 0);
}

// Turkish has both a decimal comma and an "I" that does not lower to "i".
TEST(HostLocale, ChangesNeitherNumbersNorLetterCase)
{
    const TempDir locales;
    ASSERT_EQ(std::system(("localedef -i tr_TR -f ISO-8859-9 '" + locales / "tr_TR" + "'").c_str()), 0);
    const ScopedEnv path("LOCPATH", locales.Path());
    ASSERT_NE(std::setlocale(LC_ALL, "tr_TR"), nullptr);

    EXPECT_EQ(Format::to_string(1.5), "1.500000");
    EXPECT_EQ(Format::kilo_format(1536), "1.50KB");
    EXPECT_EQ(Format::str_to_float64("1.5"), 1.5);
    EXPECT_EQ(CVariant(1.5).ToString(), "1.5");
    EXPECT_EQ(Strings::compare_nocase("FILE", "file"), 0);
    char word[] = "FILE\xC4";
    Strings::lower(word);
    EXPECT_STREQ(word, "file\xC4");

    std::setlocale(LC_ALL, "C");
}

TEST(HostLocale, DoesNotDecideWhatABlankIs)
{
    using Ctype = std::ctype<char>;
    std::vector<Ctype::mask> table(Ctype::classic_table(), Ctype::classic_table() + Ctype::table_size);
    table[0xA0] = Ctype::space;
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Ctype(table.data())));

    std::string path;
    RegHelp::GetAppPath("package:/voil\xC3\xA0.apk", path);
    EXPECT_EQ(path, "/voil\xC3\xA0.apk");

    std::locale::global(previous);
}

TEST(Transcode, ConvertsBetweenTheFourEncodings)
{
    const std::wstring wide = L"\u4E2D\u6587";
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
    const std::string gbk = "\xD6\xD0\xCE\xC4";

    EXPECT_EQ(Converted<std::string>(tstring_to_UTF8, wide), utf8);
    EXPECT_EQ(Converted<std::string>(tstring_to_UTF8, L"\U0001F600\U0001F600"s), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    EXPECT_EQ(Converted<std::wstring>(UTF8_to_tstring, utf8), wide);
    EXPECT_EQ(Converted<std::string>(UTF8_to_tstring, utf8), gbk);
    EXPECT_EQ(Converted<std::string>(tstring_to_GBK, wide), gbk);
    EXPECT_EQ(Converted<std::wstring>(GBK_to_tstring, gbk), wide);
    EXPECT_EQ(Converted<std::string>(Unicode_to_tstring, L"\u20AC\u00E9"s), "\x80\xE9");
    EXPECT_EQ(Converted<std::wstring>(tstring_to_Unicode, "\x80\xE9"s), L"\u20AC\u00E9");
    EXPECT_EQ(Converted(GBK_to_UTF8, gbk + '\0' + gbk), gbk + '\0' + gbk);
}

TEST(Transcode, KeepsWhatCameBeforeTheFirstObstacle)
{
    EXPECT_EQ(Converted(UTF8_to_GBK, "ab\xFFyz"s), "ab");
    EXPECT_EQ(Converted(Unicode_to_ANSI, L"ab\u4E2Dyz"s), "ab");
    EXPECT_EQ(Converted(UTF8_to_Unicode, "ab\0yz"s), L"ab");
    EXPECT_EQ(Converted(Unicode_to_UTF8, L""s), "");

    std::wstring out = L"old";
    UTF8_to_Unicode(nullptr, 5, out);
    EXPECT_EQ(out, L"");
}

TEST(LastError, IsErrnoAndHasATextOnlyForTheLibrarysCodes)
{
    ku::set_last_error(20100001);
    EXPECT_EQ(errno, 20100001);
    EXPECT_EQ(ku::get_error_desc(), "wrong input parameter");
    EXPECT_EQ(ku::get_error_desc(0), "success");
    EXPECT_EQ(ku::get_error_desc(26000004), "http header is invalid");
    EXPECT_EQ(ku::get_error_desc(20100018), "");
    EXPECT_EQ(ku::get_error_desc(1), "");
}

TEST(Extractors, AppendOneEntryForEachMatchingLine)
{
    std::vector<ADBFindDeviceStr> devices = {{"old", "offline"}};
    RegHelp::GetADBFindDevices("List of devices attached\r\nemulator-5554\tdevice\r\n\n  a b\t\tunauthorized", devices);
    EXPECT_THAT(devices, ElementsAre(FieldsAre("old", "offline"), FieldsAre("emulator-5554", "device"),
                                     FieldsAre("a b", "unauthorized")));

    std::vector<APKInfo> packages;
    RegHelp::GetAPKList("package:/data/a.apk=com.a\r\nWARNING\npackage:/b.apk=com.b\n", packages);
    EXPECT_THAT(packages, ElementsAre(FieldsAre("/data/a.apk", "com.a"), FieldsAre("/b.apk", "com.b")));
}

TEST(Extractors, TakeTheFirstMatchAndKeepOrClearTheirOutputWithoutOne)
{
    const struct {
        void (*extract)(const std::string&, std::string&);
        const char* text;
        const char* value;
        const char* withoutMatch;
    } cases[] = {
        {RegHelp::GetAppPath, "package:/data/x-1/base.apk\r\npackage:/y", "/data/x-1/base.apk", "old"},
        {RegHelp::GetPackageVersionID, "    versionCode=120 minSdk=19", "120", "old"},
        {RegHelp::GetApkPrivilege, "uses-permission:'a.B'\nuses-permission:'a.C'", "a.B", "old"},
        {RegHelp::GetDriver, R"(x\DosDevices\E:)", "E:", "old"},
        {RegHelp::GetInterfaceIdentify, "usb#vid_1#serial#{guid}", "serial", "old"},
        {RegHelp::GetInstanceID, R"(\\?\usb#vid_1#serial#{guid})", "usb#vid_1#serial", "old"},
        {RegHelp::GetDefaultBrowse, R"("C:\a b.exe" "%1")", R"(C:\a b.exe)", "old"},
        {RegHelp::GetDeviceIMEI, "  Device ID = 3520990\n", "3520990", "old"},
        {RegHelp::GetVid, R"(USB\VID_12AB&PID_34CD\1)", "12AB", ""},
        {RegHelp::GetPid, R"(USB\VID_12AB&PID_34CD\1)", "34CD", ""},
        {RegHelp::GetName, R"(a\b\c)", "c", ""},
        {RegHelp::GetVen, "disk&ven_acme&prod_one&rev", "acme", ""},
        {RegHelp::GetProd, "disk&ven_acme&prod_one&rev", "one", ""},
        {RegHelp::GetDriverId, " Port(COM3)", "COM3", ""},
        {RegHelp::GetDriverIdByDescription, "Modem#2", "2", ""},
        {RegHelp::GetDeviceId, R"(USB\VID_1&PID_2\serial)", "VID_1&PID_2", ""},
    };
    for (const auto& test : cases) {
        std::string out = "old";
        test.extract("nothing", out);
        EXPECT_EQ(out, test.withoutMatch) << test.text;
        test.extract(test.text, out);
        EXPECT_EQ(out, test.value);
    }

    std::string package, label, icon;
    RegHelp::GetApkInfo("package: name='com.a' x='1'\nsdk\napplication: label='A' icon='i.png'", package, label, icon);
    EXPECT_THAT(std::tie(package, label, icon), FieldsAre("com.a", "A", "i.png"));
}

TEST(Extractors, ReadNumbers)
{
    EXPECT_EQ(RegHelp::GetAdbVer("Debug Bridge version 1.0.39"), 39);
    EXPECT_EQ(RegHelp::GetAdbVer("version 1.0"), 0);

    unsigned long pid = 0;
    EXPECT_TRUE(RegHelp::GetADBPortProcessId("TCP 127.0.0.1:5037  0.0.0.0:0  LISTENING  4120/x", pid));
    EXPECT_FALSE(RegHelp::GetADBPortProcessId("TCP 127.0.0.1:5038  0.0.0.0:0  LISTENING  7", pid));
    EXPECT_EQ(pid, 4120U);

    int code = 0;
    RegHelp::GetHttpErrorCode("HTTP/1.1 404 Not Found", code);
    EXPECT_THROW(RegHelp::GetHttpErrorCode(" 99999999999 ", code), boost::bad_lexical_cast);
    EXPECT_EQ(code, 404);
}

TEST(Extractors, GiveUpOnATextThatTakesTooManySteps)
{
    const std::string blanks(20000, ' ');
    std::vector<ADBFindDeviceStr> devices;
    RegHelp::GetADBFindDevices(blanks + "x\nserial\tdevice\n", devices);
    EXPECT_THAT(devices, ElementsAre(FieldsAre("serial", "device")));
}

TEST(ContactWay, MustMatchAsAWhole)
{
    for (const char* valid : {"a.b+c@example.co.uk", "10000000000", "000-1234567", "12345678"})
        EXPECT_TRUE(RegHelp::ValidContactWay(valid)) << valid;
    for (const char* invalid : {"12345", "20000000000", "a@b", "to a@b.c", ""})
        EXPECT_FALSE(RegHelp::ValidContactWay(invalid)) << invalid;
}
