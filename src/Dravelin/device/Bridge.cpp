#include "device/Bridge.h"

#include "AdbLib.h"
#include "Ascii.h"
#include "string_utility.h"

#include <algorithm>
#include <string_view>

std::string QuoteForCommandLine(const std::string& value)
{
    constexpr std::string_view kSpecial = "\"\\$`";
    std::string word = "\"";
    for (const char c : value) {
        if (kSpecial.find(c) != std::string_view::npos)
            word += '\\';
        word += c;
    }
    return word + '"';
}

namespace {

/// `value` as one argument of the phone's shell, with nothing expanded.
std::string SingleQuoted(const std::string& value)
{
    std::string argument = "'";
    for (const char c : value) {
        if (c == '\'')
            argument += R"('\'')";
        else
            argument += c;
    }
    return argument + '\'';
}

} // namespace

std::string QuoteForPhoneShell(const std::string& value)
{
    return QuoteForCommandLine(SingleQuoted(value));
}

std::string RunBridge(const std::string& commandLine)
{
    std::string output;
    ExecuteADBCommand(commandLine, output);
    return output;
}

std::string RunOnPhone(const std::string& serial, const std::string& command)
{
    return RunBridge("-s " + QuoteForCommandLine(serial) + " " + command);
}

std::string StartActivity(const std::string& serial, const std::string& component)
{
    // "am" says on its error stream that a start failed. Over the shell protocol that stream never reaches the output,
    // so the phone's shell folds it into the standard output. The redirection rides in a quoted word, because the
    // command line refuses ">" and "&" outside quotes; the phone's shell gets the words joined and reads it there.
    return RunOnPhone(serial, "shell am start -a android.intent.action.MAIN -n " +
                                  QuoteForCommandLine(SingleQuoted(component) + " 2>&1"));
}

bool Mentions(const std::string& output, const char* text)
{
    return ku::text::string_utility_t<char>::find_nocase(output.c_str(), text) != nullptr;
}

bool HasOwnLine(std::string_view output, std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\v\f";
    while (!output.empty()) {
        const std::size_t end = std::min(output.find('\n'), output.size());
        std::string_view line = output.substr(0, end);
        line.remove_prefix(std::min(line.find_first_not_of(kBlanks), line.size()));
        line.remove_suffix(line.size() - (line.find_last_not_of(kBlanks) + 1));
        if (EqualsNoCase(line, text))
            return true;
        output.remove_prefix(std::min(end + 1, output.size()));
    }
    return false;
}

void InterGetAdbDevice(std::vector<ADBFindDeviceStr>& list)
{
    RegHelp::GetADBFindDevices(RunBridge("devices"), list);
}
