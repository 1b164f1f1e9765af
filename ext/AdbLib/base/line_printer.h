#pragma once

#include <cstddef>
#include <string>

/// Prints progress and diagnostics on standard output. A capable terminal gets one status line that is rewritten in
/// place; anything else gets plain lines.
class LinePrinter {
public:
    enum LineType {
        kStatus, ///< On a capable terminal the next line overwrites it.
        kWarning,
        kError,
    };

    LinePrinter();

    /// `text` has no line feed at its end.
    void Print(std::string text, LineType type);

    /// Ends the status line that is showing, if any, so that it stays.
    void KeepInfoLine();

private:
    bool m_smart_terminal;
    bool m_have_blank_line = true;
};

/// Puts "..." in place of the middle of a text that leaves fewer than three of `width` columns free. A width that has
/// no room for the dots leaves the text as it is.
std::string ElideMiddle(const std::string& text, size_t width);
