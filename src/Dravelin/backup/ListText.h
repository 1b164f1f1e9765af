#pragma once

// Lists as the phone sends them and as a backup stores them.

#include <korvex/Errorcode.h>

#include <functional>
#include <string>

/// How a backup stores the list `text`, which it reads back line by line: a text of several lines on one line if it is
/// exactly one JSON value, since the compact form of its first value would lose all that follows, and any other as it
/// came; then a line feed.
std::string AsLine(std::string list);

/// 0 if `text` reads back whole from a backup: each line of AsLine(text) blank, which is how the phone says that a
/// list is empty, or a JSON array whose elements are all objects. XErrorcode_Unauthorized for that status word, and
/// XErrorcode_Failure for anything else.
XErrorcode CheckList(const std::string& text);

/// Hands `visit` each line of a file, without its line feed. A file that is missing has no lines. False if one that is
/// there cannot be read.
bool ForEachLine(const std::string& path, const std::function<void(const std::string&)>& visit);
