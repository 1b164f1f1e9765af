#pragma once

#include <cstdio>
#include <memory>
#include <string>

/// Keeps the standard output for the story. The add-in prints diagnostics to the process's standard streams, and hands
/// standard input to a phone's shell, so from now on the first two lead to a file and the third is empty.
class Console {
public:
    explicit Console(const std::string& diagnosticsFile);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    /// Gives standard error back.
    ~Console();

    void Heading(const std::string& title);
    void Say(const std::string& line);

    /// A terminal shows the bar as it grows; anything else gets it once, as it stood before the next line.
    void ShowProgress(const std::string& label, float fraction);

private:
    using Stream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

    void Write(const std::string& text);
    void FinishBar();

    Stream m_output;
    Stream m_errors;
    bool m_terminal;
    std::string m_bar;
};
