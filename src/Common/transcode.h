#pragma once

#include <string>

/// Each function replaces `out`; `length` counts characters of the input's type. A conversion ends, without an error,
/// at the first NUL and at the first character that it cannot convert. "ANSI" is the Windows Latin-1 code page.
namespace ku::text::transcode {

void Unicode_to_UTF8(const wchar_t* text, unsigned int length, std::string& out);
void UTF8_to_Unicode(const char* text, unsigned int length, std::wstring& out);
void UTF8_to_GBK(const char* text, unsigned int length, std::string& out);
void Unicode_to_GBK(const wchar_t* text, unsigned int length, std::string& out);
void GBK_to_Unicode(const char* text, unsigned int length, std::wstring& out);
void Unicode_to_ANSI(const wchar_t* text, unsigned int length, std::string& out);
void ANSI_to_Unicode(const char* text, unsigned int length, std::wstring& out);
/// Copies the bytes as they are.
void GBK_to_UTF8(const char* text, unsigned int length, std::string& out);

// A wide tstring is Unicode. A narrow one counts as ANSI next to Unicode and ANSI, and as GBK next to UTF-8 and GBK.

void UTF8_to_tstring(const char* text, unsigned int length, std::string& out);
void UTF8_to_tstring(const char* text, unsigned int length, std::wstring& out);
void tstring_to_UTF8(const char* text, unsigned int length, std::string& out);
void tstring_to_UTF8(const wchar_t* text, unsigned int length, std::string& out);
void tstring_to_GBK(const char* text, unsigned int length, std::string& out);
void tstring_to_GBK(const wchar_t* text, unsigned int length, std::string& out);
void GBK_to_tstring(const char* text, unsigned int length, std::string& out);
void GBK_to_tstring(const char* text, unsigned int length, std::wstring& out);
void tstring_to_Unicode(const char* text, unsigned int length, std::wstring& out);
void tstring_to_Unicode(const wchar_t* text, unsigned int length, std::wstring& out);
void Unicode_to_tstring(const wchar_t* text, unsigned int length, std::string& out);
void Unicode_to_tstring(const wchar_t* text, unsigned int length, std::wstring& out);
void tstring_to_ANSI(const char* text, unsigned int length, std::string& out);
void tstring_to_ANSI(const wchar_t* text, unsigned int length, std::string& out);
void ANSI_to_tstring(const char* text, unsigned int length, std::string& out);
void ANSI_to_tstring(const char* text, unsigned int length, std::wstring& out);

} // namespace ku::text::transcode
