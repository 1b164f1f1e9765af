#include "transcode.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <iconv.h>

namespace ku::text::transcode {
namespace {

constexpr char kUtf8[] = "UTF-8";
constexpr char kWide[] = "WCHAR_T";
constexpr char kGbk[] = "GBK";
constexpr char kAnsi[] = "MS-ANSI";

// No character takes more in any of these encodings.
constexpr std::size_t kMaxCharacterBytes = 4;

template <class From, class To>
void convert(const char* from, const char* to, const From* text, unsigned int length, std::basic_string<To>& out)
{
    std::size_t input_left = text != nullptr ? length * sizeof(From) : 0;
    std::size_t output_left = input_left / sizeof(From) * kMaxCharacterBytes;
    std::vector<To> converted(output_left / sizeof(To) + 1);

    iconv_t handle = iconv_open(to, from);
    if (reinterpret_cast<std::intptr_t>(handle) != -1) {
        const std::unique_ptr<void, int (*)(iconv_t)> converter(handle, iconv_close);
        auto* input = reinterpret_cast<char*>(const_cast<From*>(text));
        auto* output = reinterpret_cast<char*>(converted.data());
        iconv(handle, &input, &input_left, &output, &output_left);
    }
    out = converted.data();
}

template <class T>
void copy_text(const T* text, unsigned int length, std::basic_string<T>& out)
{
    if (text != nullptr)
        out.assign(text, length);
    else
        out.clear();
}

} // namespace

void Unicode_to_UTF8(const wchar_t* text, unsigned int length, std::string& out)
{
    convert(kWide, kUtf8, text, length, out);
}

void UTF8_to_Unicode(const char* text, unsigned int length, std::wstring& out)
{
    convert(kUtf8, kWide, text, length, out);
}

void UTF8_to_GBK(const char* text, unsigned int length, std::string& out)
{
    convert(kUtf8, kGbk, text, length, out);
}

void Unicode_to_GBK(const wchar_t* text, unsigned int length, std::string& out)
{
    convert(kWide, kGbk, text, length, out);
}

void GBK_to_Unicode(const char* text, unsigned int length, std::wstring& out)
{
    convert(kGbk, kWide, text, length, out);
}

void Unicode_to_ANSI(const wchar_t* text, unsigned int length, std::string& out)
{
    convert(kWide, kAnsi, text, length, out);
}

void ANSI_to_Unicode(const char* text, unsigned int length, std::wstring& out)
{
    convert(kAnsi, kWide, text, length, out);
}

void GBK_to_UTF8(const char* text, unsigned int length, std::string& out)
{
    copy_text(text, length, out);
}

void UTF8_to_tstring(const char* text, unsigned int length, std::string& out)
{
    UTF8_to_GBK(text, length, out);
}

void UTF8_to_tstring(const char* text, unsigned int length, std::wstring& out)
{
    UTF8_to_Unicode(text, length, out);
}

void tstring_to_UTF8(const char* text, unsigned int length, std::string& out)
{
    GBK_to_UTF8(text, length, out);
}

void tstring_to_UTF8(const wchar_t* text, unsigned int length, std::string& out)
{
    Unicode_to_UTF8(text, length, out);
}

void tstring_to_GBK(const char* text, unsigned int length, std::string& out)
{
    copy_text(text, length, out);
}

void tstring_to_GBK(const wchar_t* text, unsigned int length, std::string& out)
{
    Unicode_to_GBK(text, length, out);
}

void GBK_to_tstring(const char* text, unsigned int length, std::string& out)
{
    copy_text(text, length, out);
}

void GBK_to_tstring(const char* text, unsigned int length, std::wstring& out)
{
    GBK_to_Unicode(text, length, out);
}

void tstring_to_Unicode(const char* text, unsigned int length, std::wstring& out)
{
    ANSI_to_Unicode(text, length, out);
}

void tstring_to_Unicode(const wchar_t* text, unsigned int length, std::wstring& out)
{
    copy_text(text, length, out);
}

void Unicode_to_tstring(const wchar_t* text, unsigned int length, std::string& out)
{
    Unicode_to_ANSI(text, length, out);
}

void Unicode_to_tstring(const wchar_t* text, unsigned int length, std::wstring& out)
{
    copy_text(text, length, out);
}

void tstring_to_ANSI(const char* text, unsigned int length, std::string& out)
{
    copy_text(text, length, out);
}

void tstring_to_ANSI(const wchar_t* text, unsigned int length, std::string& out)
{
    Unicode_to_ANSI(text, length, out);
}

void ANSI_to_tstring(const char* text, unsigned int length, std::string& out)
{
    copy_text(text, length, out);
}

void ANSI_to_tstring(const char* text, unsigned int length, std::wstring& out)
{
    ANSI_to_Unicode(text, length, out);
}

} // namespace ku::text::transcode
