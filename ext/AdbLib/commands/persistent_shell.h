#pragma once

// The two halves of `ExecuteADBCommandNew`.

#include "commands/words.h"

#include <string>

/// The words of the first line of `text`. Its line feed stays on the last word; "&" and a line feed, which start a
/// background job, become a word of their own. None if the line cannot be split.
Words split_typed_line(const std::string& text);

/// After any "-s" options, "shell" opens a connection into `*shell_fd`, and other words are typed into it. Always
/// gives 1.
int adb_commandlinenew(int* shell_fd, const Words& words, std::string& output);
