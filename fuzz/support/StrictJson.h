#pragma once

#include <string>

/// Whether `text` is one JSON value and nothing else, in the eyes of a parser that the libraries don't use. Bytes
/// beyond ASCII count as letters, since the libraries pass them on unchecked.
bool IsStrictJson(std::string text);

/// For a text that the libraries have written: it is strict JSON, on one line.
void RequireJsonLine(const std::string& text);
