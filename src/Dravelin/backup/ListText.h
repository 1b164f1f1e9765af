#pragma once

// Lists as the phone sends them and as a backup stores them.

#include <korvex/Errorcode.h>

#include <functional>
#include <string>

/// 0 if `text` is a whole JSON array, or blank, which is how the phone says that a list is empty.
/// XErrorcode_Unauthorized for that status word, and XErrorcode_Failure for anything else.
XErrorcode CheckList(const std::string& text);

/// Hands `visit` each line of a file, without its line feed. A file that is missing has no lines. False if one that is
/// there cannot be read.
bool ForEachLine(const std::string& path, const std::function<void(const std::string&)>& visit);
