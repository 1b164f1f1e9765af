#include "device/Bridge.h"

#include "AdbLib.h"
#include "string_utility.h"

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

std::string QuoteForPhoneShell(const std::string& value)
{
    std::string argument = "'";
    for (const char c : value) {
        if (c == '\'')
            argument += R"('\'')";
        else
            argument += c;
    }
    return QuoteForCommandLine(argument + '\'');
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
    return RunOnPhone(serial, "shell am start -a android.intent.action.MAIN -n " + QuoteForPhoneShell(component));
}

bool Mentions(const std::string& output, const char* text)
{
    return ku::text::string_utility_t<char>::find_nocase(output.c_str(), text) != nullptr;
}

void InterGetAdbDevice(std::vector<ADBFindDeviceStr>& list)
{
    RegHelp::GetADBFindDevices(RunBridge("devices"), list);
}
