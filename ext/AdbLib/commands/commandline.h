#pragma once

#include "commands/words.h"

#include <string>

/// Runs one command line, options first, on the calling thread. Gives its status, which is 0 for success. See
/// `ExecuteADBCommand` for what becomes of `output`.
int adb_commandline(const Words& words, std::string& output);
