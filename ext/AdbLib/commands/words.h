#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The words of a command line. Those that a command receives begin with its own name.
using Words = std::vector<std::string>;

/// A line with more words is not run.
constexpr size_t kMaxWords = 10;

/// Splits as a POSIX shell does, but expands nothing. No result if a quote stays open, if a line feed or one of
/// | & ; < > ( ) { } stands outside quotes, or if the line holds a NUL, at which a path would be cut short later.
std::optional<Words> split_commandline(std::string_view line);

/// What is left without the first `count` words.
Words words_after(const Words& words, size_t count);

/// For each word a blank and the word, quoted for the device's shell.
std::string quoted_arguments(const Words& words);
