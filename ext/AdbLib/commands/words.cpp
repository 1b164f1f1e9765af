#include "commands/words.h"

#include "base/adb_utils.h"

#include <algorithm>

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kShellOperators = "|&;<>(){}\n";
constexpr std::string_view kEscapableInDoubleQuotes = "\"\\$`";

bool is_one_of(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

char take(std::string_view& rest)
{
    const char c = rest.front();
    rest.remove_prefix(1);
    return c;
}

/// Takes what follows an opening `quote`, and the closing one. False if there is none.
bool take_quoted(char quote, std::string_view& rest, std::string& word)
{
    while (!rest.empty()) {
        const char c = take(rest);
        if (c == quote)
            return true;
        const bool escapes = quote == '"' && c == '\\' && !rest.empty() && is_one_of(rest[0], kEscapableInDoubleQuotes);
        word += escapes ? take(rest) : c;
    }
    return false;
}

bool take_word(std::string_view& rest, std::string& word)
{
    while (!rest.empty() && !is_one_of(rest.front(), kBlanks)) {
        const char c = take(rest);
        if (is_one_of(c, kShellOperators))
            return false;
        if (c != '\'' && c != '"')
            word += c == '\\' && !rest.empty() ? take(rest) : c;
        else if (!take_quoted(c, rest, word))
            return false;
    }
    return true;
}

} // namespace

std::optional<Words> split_commandline(std::string_view line)
{
    if (is_one_of('\0', line))
        return std::nullopt;

    Words words;
    while (!line.empty()) {
        if (is_one_of(line.front(), kBlanks))
            take(line);
        else if (!take_word(line, words.emplace_back()))
            return std::nullopt;
    }
    return words;
}

Words words_after(const Words& words, size_t count)
{
    return {words.begin() + std::min(count, words.size()), words.end()};
}

std::string quoted_arguments(const Words& words)
{
    std::string text;
    for (const std::string& word : words)
        text += " " + escape_arg(word);
    return text;
}
