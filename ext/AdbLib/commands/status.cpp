#include "commands/status.h"

#include "base/stringprintf.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string error_line(const std::string& reason)
{
    return "error: " + reason + "\n";
}

} // namespace

int complain(const char* format, ...)
{
    std::string text;
    va_list arguments;
    va_start(arguments, format);
    bridge::base::StringAppendV(&text, format, arguments);
    va_end(arguments);
    std::fputs(text.c_str(), stderr);
    return kStatusFailure;
}

int report_error(const std::string& reason)
{
    return complain("%s", error_line(reason).c_str());
}

int report_error(const std::string& reason, std::string& output)
{
    output += error_line(reason);
    return report_error(reason);
}

bool print(std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}
