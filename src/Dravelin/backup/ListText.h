#pragma once

// Lists as the phone sends them and as a backup stores them.

#include <korvex/Errorcode.h>

#include <cstddef>
#include <functional>
#include <string>

/// How a backup stores the list `text`, which it reads back line by line: a text of several lines on one line if it is
/// exactly one JSON value, since the compact form of its first value would lose all that follows, and any other as it
/// came; then a line feed.
std::string AsLine(std::string list);

/// Hands `visit` each line that a restore reads back from AsLine(list), so that the items that a backup takes from a
/// list are those that a restore will find in it: the first value of every line. A text of one line is handed over as
/// it stands, with any line feeds that end it; any other line without its line feed.
void ForEachStoredLine(const std::string& list, const std::function<void(const std::string&)>& visit);

/// How many lists a restore reads back from AsLine(list): its lines that are not blank. Line feeds and white space that
/// end a reply make no list.
std::size_t CountLists(const std::string& list);

/// 0 if `text` reads back whole from a backup: each line of AsLine(text) blank, which is how the phone says that a
/// list is empty, or a JSON array whose elements are all objects, with nothing but white space or comments after it.
/// XErrorcode_Unauthorized for that status word, and XErrorcode_Failure for anything else.
XErrorcode CheckList(const std::string& text);

/// Hands `visit` each line of a file, without its line feed. A file that is missing has no lines. False if one that is
/// there cannot be read.
bool ForEachLine(const std::string& path, const std::function<void(const std::string&)>& visit);
