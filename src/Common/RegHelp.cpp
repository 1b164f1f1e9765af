#include "RegHelp.h"

#include "Guarded.h"
#include "format_utility.h"
#include "string_utility.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <locale>

namespace {

using Format = ku::text::format_utility_t<char>;

constexpr const char* kContactWays[] = {
    R"(\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*)", // e-mail address
    R"(^1(\d{10})$)",                                 // mobile number
    R"(^(\d{3,4}-){0,1}(\d{7,8})$)",                  // fixed-line number
};

boost::regex Compile(const char* pattern)
{
    boost::regex expression;
    expression.imbue(std::locale::classic()); // Or the host's locale would decide what \s and \w are.
    expression.assign(pattern);
    return expression;
}

// Boost.Regex throws when a text takes too many steps or too much memory.
bool Search(const std::string& text, const boost::regex& expression, boost::smatch& match)
{
    return GuardedOr(false, [&] { return boost::regex_search(text, match, expression); });
}

// Copies the groups of the first match to `outputs`, in order.
template <class... Outputs>
bool Capture(const std::string& text, const char* pattern, Outputs&... outputs)
{
    boost::smatch match;
    if (!Search(text, Compile(pattern), match))
        return false;
    int group = 0;
    ((outputs = match.str(++group)), ...);
    return true;
}

std::string CaptureOrEmpty(const std::string& text, const char* pattern)
{
    std::string value;
    Capture(text, pattern, value);
    return value;
}

template <class Entry>
void AppendPairs(const std::string& text, const char* pattern, std::vector<Entry>& list)
{
    std::vector<std::string> lines;
    ku::text::string_utility_t<char>::split_string(text, "\n", lines, false);
    const boost::regex expression = Compile(pattern);
    for (const std::string& line : lines) {
        boost::smatch match;
        if (Search(line, expression, match))
            list.push_back({match.str(1), match.str(2)});
    }
}

} // namespace

void RegHelp::GetADBFindDevices(const std::string& text, std::vector<ADBFindDeviceStr>& list)
{
    AppendPairs(text, "\\s*([^\t]+?)\\t+(\\S+)", list);
}

void RegHelp::GetAPKList(const std::string& text, std::vector<APKInfo>& list)
{
    AppendPairs(text, R"(\s*package:(\S+?)=(\S+))", list);
}

void RegHelp::GetAppPath(const std::string& text, std::string& path)
{
    Capture(text, R"(\s*package:(\S+))", path);
}

void RegHelp::GetPackageVersionID(const std::string& text, std::string& version)
{
    Capture(text, R"(\s*versionCode=(\S+))", version);
}

void RegHelp::GetApkInfo(const std::string& text, std::string& package, std::string& label, std::string& icon)
{
    Capture(text, R"(package.*?name='(.+?)'[\w\W]*?application:.*?label='(.+?)'.*?icon='(.+?)')", package, label, icon);
}

void RegHelp::GetApkPrivilege(const std::string& text, std::string& permission)
{
    Capture(text, "uses-permission:'(.+?)'", permission);
}

void RegHelp::GetDriver(const std::string& text, std::string& out)
{
    Capture(text, R"(.*?\\DosDevices\\(.+))", out);
}

void RegHelp::GetInterfaceIdentify(const std::string& text, std::string& out)
{
    Capture(text, "#.*?#(.+?)#", out);
}

void RegHelp::GetInstanceID(const std::string& text, std::string& out)
{
    Capture(text, R"(.*\?\\(.+)#.+)", out);
}

void RegHelp::GetDefaultBrowse(const std::string& text, std::string& out)
{
    Capture(text, "\"([^\"]+)\"", out);
}

void RegHelp::GetDeviceIMEI(const std::string& text, std::string& out)
{
    Capture(text, R"(Device\s*ID\s*=\s*(\S+))", out);
}

bool RegHelp::GetADBPortProcessId(const std::string& text, unsigned long& pid)
{
    std::string number;
    if (!Capture(text, R"(127\.0\.0\.1\:5037\s*\S+\s*LISTENING\s*(\S+))", number))
        return false;
    pid = Format::str_to_uint64(number.c_str());
    return true;
}

void RegHelp::GetHttpErrorCode(const std::string& text, int& code)
{
    std::string number;
    if (Capture(text, R"(\s+(\d+)\s+)", number))
        code = ku::text::parse_whole_int(number);
}

void RegHelp::GetVid(const std::string& text, std::string& out)
{
    out = CaptureOrEmpty(text, R"(VID_(\w{4}).+)");
}

void RegHelp::GetPid(const std::string& text, std::string& out)
{
    out = CaptureOrEmpty(text, R"(PID_(\w{4}).+)");
}

void RegHelp::GetName(const std::string& text, std::string& out)
{
    out = CaptureOrEmpty(text, R"(\\([^\\]*)$)");
}

void RegHelp::GetVen(const std::string& text, std::string& out)
{
    out = CaptureOrEmpty(text, "ven_([^&]+)");
}

void RegHelp::GetProd(const std::string& text, std::string& out)
{
    out = CaptureOrEmpty(text, "prod_([^&]+)");
}

void RegHelp::GetDriverId(const std::string& text, std::string& out)
{
    out = CaptureOrEmpty(text, R"(\s*\S+\((\S+)\))");
}

void RegHelp::GetDriverIdByDescription(const std::string& text, std::string& out)
{
    out = CaptureOrEmpty(text, R"(\s*\S+#(\w+))");
}

void RegHelp::GetDeviceId(const std::string& text, std::string& out)
{
    out = CaptureOrEmpty(text, R"(\s*\\(\S+)\\\w+$)");
}

int RegHelp::GetAdbVer(const std::string& text)
{
    return Format::str_to_sint32(CaptureOrEmpty(text, R"(.+?\d+\.\d+\.(\d+))").c_str());
}

bool RegHelp::ValidContactWay(const char* text)
{
    return text != nullptr && std::any_of(std::begin(kContactWays), std::end(kContactWays), [&](const char* pattern) {
               return GuardedOr(false, [&] { return boost::regex_match(text, Compile(pattern)); });
           });
}
