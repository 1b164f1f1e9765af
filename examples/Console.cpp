#include "Console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kBarWidth = 30;
constexpr char kIndent[] = "  ";

std::FILE* Opened(std::FILE* stream, const std::string& name)
{
    if (!stream)
        throw std::system_error(errno, std::generic_category(), name);
    return stream;
}

std::FILE* Duplicate(int descriptor)
{
    return Opened(fdopen(fcntl(descriptor, F_DUPFD_CLOEXEC, 0), "w"), "standard streams");
}

void Redirect(int descriptor, const std::string& path, const char* mode)
{
    std::FILE* file = Opened(std::fopen(path.c_str(), mode), path);
    dup2(fileno(file), descriptor);
    std::fclose(file);
}

} // namespace

Console::Console(const std::string& diagnosticsFile)
    : m_output(Duplicate(STDOUT_FILENO), std::fclose), m_errors(Duplicate(STDERR_FILENO), std::fclose),
      m_terminal(isatty(STDOUT_FILENO))
{
    Redirect(STDIN_FILENO, "/dev/null", "re");
    Redirect(STDOUT_FILENO, diagnosticsFile, "we");
    dup2(STDOUT_FILENO, STDERR_FILENO);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

Console::~Console()
{
    FinishBar();
    dup2(fileno(m_errors.get()), STDERR_FILENO);
}

void Console::Heading(const std::string& title)
{
    FinishBar();
    Write("\n" + title + "\n");
}

void Console::Say(const std::string& line)
{
    FinishBar();
    Write(kIndent + line + "\n");
}

void Console::ShowProgress(const std::string& label, float fraction)
{
    const long percent = std::clamp(std::lround(fraction * 100), 0L, 100L);
    std::string cells(percent * kBarWidth / 100, '#');
    cells.resize(kBarWidth, '.');
    m_bar = kIndent + label + " [" + cells + "] " + std::to_string(percent) + "%";
    if (m_terminal)
        Write(m_bar + "\r");
}

void Console::Write(const std::string& text)
{
    std::fputs(text.c_str(), m_output.get());
    std::fflush(m_output.get());
}

void Console::FinishBar()
{
    if (!m_bar.empty())
        Write(std::exchange(m_bar, {}) + "\n");
}
