// The input is a debug-bridge command line, and also a value that is put into one.

#include "commands/commandline.h"

#include "Fence.h"
#include "Fuzzer.h"
#include "base/socket_spec.h"
#include "commands/options.h"
#include "commands/persistent_shell.h"
#include "commands/shell_options.h"
#include "device/Bridge.h"

#include <algorithm>
#include <cstdint>

namespace {

// These use a file or a port that the line names without first asking the server.
constexpr std::string_view kSelfSufficient[] = {"emu", "install-multiple", "keygen", "restore", "sideload"};

void CheckQuoting(const std::string& value)
{
    const std::optional<Words> words = split_commandline("-s " + QuoteForCommandLine(value) + " shell");
    if (value.find('\0') != std::string::npos)
        return Require(!words, "a value is never cut short at a NUL");
    Require(words == Words{"-s", value, "shell"}, "a quoted value is one word");

    // The phone's shell splits the command once more, by the same rules.
    const Words line = split_commandline("shell ls " + QuoteForPhoneShell(value)).value();
    Require(split_commandline(parse_shell_request(line, true).value().command) == Words{"ls", value},
            "a value that is quoted for the phone's shell arrives as one argument");
}

void CheckSocketSpec(const std::string& spec)
{
    std::string host;
    std::string error;
    int port = 0;
    if (parse_tcp_socket_spec(spec, &host, &port, &error))
        Require(port >= 0 && port <= UINT16_MAX, "an accepted port is a port");
}

/// Runs the command with a server that can neither be reached nor started, so that it only reads its arguments.
void Dispatch(Words command)
{
    if (std::find(std::begin(kSelfSufficient), std::end(kSelfSufficient), command[0]) != std::end(kSelfSufficient))
        return;
    command.insert(command.begin(), {"-L", "nowhere"});
    std::string output;
    adb_commandline(command, output);
}

void CheckWords(const Words& words)
{
    Require(split_commandline(quoted_arguments(words)) == words, "words that are quoted split back into themselves");

    const std::optional<CommandLine> line = begin_command_line(words, AcceptedOptions::All);
    if (!line || line->words.empty())
        return;
    Require(line->words == words_after(words, words.size() - line->words.size()), "the options leave the rest alone");
    for (const bool hasShellProtocol : {true, false})
        parse_shell_request(line->words, hasShellProtocol);
    Dispatch(line->words);
}

} // namespace

void Fuzz(const std::string& input)
{
    const Fence fence("/nowhere");
    CheckQuoting(input);
    CheckSocketSpec(input);
    if (const std::optional<Words> words = split_commandline(input))
        CheckWords(*words);

    // Typed into a shell that is not open. The first word keeps the line from opening one.
    int noShell = -1;
    std::string output;
    adb_commandlinenew(&noShell, split_typed_line("K " + input), output);
}
