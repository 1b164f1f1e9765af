#include "commands/persistent_shell.h"

#include "base/string_utils.h"
#include "base/sysdeps.h"
#include "commands/options.h"
#include "commands/shell.h"
#include "commands/status.h"
#include "protocol/adb_io.h"
#include "transcode.h"

using bridge::base::StartsWith;

namespace {

constexpr char kBackgroundMarker[] = "&\n";

/// The one line whose blanks have to arrive as they are.
constexpr char kVerbatimLine[] = "K  \n";

/// The line feed that ends the line stays outside the quotes, or the shell would go on waiting for one.
std::string typed_argument(const std::string& word)
{
    if (!word.empty() && word.find(' ') == std::string::npos)
        return word;
    const size_t end = word.size() - (bridge::base::EndsWith(word, "\n") ? 1 : 0);
    return '"' + word.substr(0, end) + '"' + word.substr(end);
}

std::string typed_line(const Words& words)
{
    if (words.size() == 2 && StartsWith(words[0], "K") && StartsWith(words[1], "\n"))
        return kVerbatimLine;

    std::string line = words[0];
    for (const std::string& word : words_after(words, 1))
        line += " " + typed_argument(word);
    return line;
}

/// Looks for the end of a line, one or more "~", and ".".
bool holds_escape_sequence(const std::string& text)
{
    bool start_of_line = false;
    bool after_escape = false;
    for (const char c : text) {
        if (c == '.' && after_escape)
            return true;
        if (c == '~')
            after_escape = after_escape || start_of_line;
        else
            after_escape = false;
        start_of_line = c == '\r' || c == '\n';
    }
    return false;
}

void type_line(int shell_fd, const std::string& line)
{
    std::string text;
    ku::text::transcode::GBK_to_UTF8(line.data(), line.size(), text);
    if (holds_escape_sequence(text))
        complain("\n* disconnect *\n");
    else if (shell_fd > 0)
        WriteFdExactly(shell_fd, text);
}

void reopen_shell(int& shell_fd, const char* serial)
{
    if (const int previous = std::exchange(shell_fd, -1); previous > 0)
        adb_close(previous);
    shell_fd = open_kept_shell("shell:", serial);
}

} // namespace

Words split_typed_line(const std::string& text)
{
    if (text == kVerbatimLine)
        return {"K", "\n"};

    const size_t marker = text.find(kBackgroundMarker);
    const size_t end = marker != std::string::npos ? marker : text.find('\n');
    Words words = split_commandline(std::string_view(text).substr(0, end)).value_or(Words());
    if (words.empty() || end == std::string::npos)
        return words;

    if (marker != std::string::npos)
        words.emplace_back(kBackgroundMarker);
    else
        words.back() += '\n';
    return words;
}

int adb_commandlinenew(int* shell_fd, const Words& words, std::string&)
{
    const std::optional<CommandLine> line = begin_command_line(words, AcceptedOptions::SerialOnly);
    if (!line || line->words.empty())
        return kStatusFailure;

    if (line->words[0] == "shell")
        reopen_shell(*shell_fd, line->Serial());
    else
        type_line(*shell_fd, typed_line(line->words));
    return kStatusFailure;
}
