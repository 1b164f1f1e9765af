#include "commands/shell_options.h"

#include "base/adb_utils.h"
#include "base/string_utils.h"
#include "base/sysdeps.h"
#include "commands/input_forwarder.h"
#include "commands/shell.h"
#include "commands/status.h"

namespace {

constexpr char kDefaultEscapeCharacter = '~';

enum class TerminalMode {
    Automatic,
    Never,
    IfLocalTerminal,
    Always,
};

/// Reads options as getopt does. That one keeps its place in globals, which the host and our other threads share.
class OptionScan {
public:
    OptionScan(const Words& words, bool device_has_shell_protocol)
        : use_shell_protocol(device_has_shell_protocol),
          mode(device_has_shell_protocol ? TerminalMode::Automatic : TerminalMode::Always), m_words(words)
    {}

    /// False after a message.
    bool Run()
    {
        while (m_next < m_words.size() && m_words[m_next].size() > 1 && m_words[m_next][0] == '-') {
            const std::string& word = m_words[m_next++];
            if (word == "--")
                break;
            if (!TakeLetters(word))
                return false;
        }
        return true;
    }

    Words Rest() const { return words_after(m_words, m_next); }

    bool use_shell_protocol;
    TerminalMode mode;
    char escape_char = kDefaultEscapeCharacter;

private:
    bool TakeLetters(const std::string& word)
    {
        for (size_t i = 1; i < word.size(); ++i) {
            if (word[i] == 'e')
                return TakeEscape(word.substr(i + 1));
            if (!TakeFlag(word[i]))
                return false;
        }
        return true;
    }

    bool TakeFlag(char letter)
    {
        switch (letter) {
        case 'n':
            close_stdin();
            return true;
        case 't':
            mode = mode >= TerminalMode::IfLocalTerminal ? TerminalMode::Always : TerminalMode::IfLocalTerminal;
            return true;
        case 'T':
            mode = TerminalMode::Never;
            return true;
        case 'x':
            use_shell_protocol = false;
            mode = TerminalMode::Always;
            escape_char = kDefaultEscapeCharacter;
            return true;
        default:
            complain("adb shell: invalid option -- '%c'\n", letter);
            return false;
        }
    }

    bool TakeEscape(const std::string& glued)
    {
        if (glued.empty() && m_next == m_words.size()) {
            complain("adb shell: option requires an argument -- 'e'\n");
            return false;
        }
        const std::string& value = glued.empty() ? m_words[m_next++] : glued;
        if (value.size() != 1 && value != "none") {
            report_error("-e requires a single-character argument or 'none'");
            return false;
        }
        escape_char = value.size() == 1 ? value[0] : kNoEscapeCharacter;
        return true;
    }

    const Words& m_words;
    size_t m_next = 1;
};

bool wants_pty(TerminalMode mode, bool interactive)
{
    if (mode == TerminalMode::Never || mode == TerminalMode::Always)
        return mode == TerminalMode::Always;

    const bool local_terminal = unix_isatty(STDIN_FILENO);
    if (mode == TerminalMode::Automatic)
        return local_terminal && interactive;
    if (!local_terminal)
        complain("Remote PTY will not be allocated because stdin is not a terminal.\n"
                 "Use multiple -t options to force remote PTY allocation.\n");
    return local_terminal;
}

} // namespace

std::optional<ShellRequest> parse_shell_request(const Words& words, bool device_has_shell_protocol)
{
    OptionScan scan(words, device_has_shell_protocol);
    if (!scan.Run())
        return std::nullopt;

    const Words command = scan.Rest();
    const bool pty = wants_pty(scan.mode, command.empty());
    if (!scan.use_shell_protocol && !pty) {
        complain("error: %s only supports allocating a pty\n", device_has_shell_protocol ? "-x" : "device");
        return std::nullopt;
    }

    ShellRequest request{scan.use_shell_protocol, "", scan.escape_char, bridge::base::Join(command, ' ')};
    if (request.use_shell_protocol)
        request.type_arg = pty ? kShellServiceArgPty : kShellServiceArgRaw;
    return request;
}
