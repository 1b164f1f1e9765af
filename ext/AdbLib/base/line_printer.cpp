#include "base/line_printer.h"

#include "base/sysdeps.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kEllipsis = "...";
constexpr const char* kEraseToEndOfLine = "\x1b[K";

void Out(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

bool stdout_is_smart_terminal()
{
    const char* term = std::getenv("TERM");
    return unix_isatty(STDOUT_FILENO) && term && std::string_view(term) != "dumb";
}

// 0 if it is not known.
size_t terminal_columns()
{
    winsize size{};
    return ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

} // namespace

LinePrinter::LinePrinter() : m_smart_terminal(stdout_is_smart_terminal()) {}

void LinePrinter::Print(std::string text, LineType type)
{
    if (!m_smart_terminal) {
        Out(text + "\n");
        return;
    }

    m_have_blank_line = type != kStatus;
    if (type == kStatus) {
        Out("\r" + ElideMiddle(text, terminal_columns()) + kEraseToEndOfLine);
        std::fflush(stdout);
    } else {
        Out("\r" + text + "\n");
    }
}

void LinePrinter::KeepInfoLine()
{
    if (!m_have_blank_line)
        Out("\n");
    m_have_blank_line = true;
}

std::string ElideMiddle(const std::string& text, size_t width)
{
    if (width < kEllipsis.size() || text.size() + kEllipsis.size() <= width)
        return text;
    const size_t kept = (width - kEllipsis.size()) / 2;
    return text.substr(0, kept).append(kEllipsis).append(text, text.size() - kept);
}
