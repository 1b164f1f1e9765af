#pragma once

#include <string>

/// Two lines: the version and the revision.
std::string adb_version();
