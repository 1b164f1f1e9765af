#pragma once

#include <cstddef>
#include <string>

/// The longest file name, in bytes.
constexpr std::size_t kMaxFileName = 255;

/// `name` without the first 1000 each of \ / : * ? " > < | and carriage return, cut to kMaxFileName bytes.
std::string RemoveInvalidChars(std::string name);

// Texts are narrow on this platform, whatever the names say.

std::string IntToWString(int value);
/// Copies, and gives 1.
int WStringToString(const std::string& source, std::string& target);
/// Leaves `target` as it is, and gives 1.
int StringToWString(const std::string& source, std::wstring& target);
