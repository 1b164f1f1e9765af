#pragma once

// Whole files and JSON texts. Each function throws std::runtime_error where it fails.

#include <json/value.h>

#include <string>

namespace phone {

std::string Load(const std::string& path);

/// Creates the missing folders.
void Save(const std::string& path, const std::string& content);

/// The empty text is null.
Json::Value Parse(const std::string& text);

/// On one line, in UTF-8.
std::string Print(const Json::Value& value);

} // namespace phone
