#include "base/stringprintf.h"

#include "CLocale.h"

#include <cerrno>
#include <cstdio>

namespace bridge::base {
namespace {

constexpr size_t kShortText = 1024;

// Works on a copy, so that the caller can go through `ap` again.
[[gnu::format(printf, 3, 0)]] int format_into(char* buffer, size_t size, const char* format, va_list ap)
{
    const locale_t previous = uselocale(CLocale());
    va_list copy;
    va_copy(copy, ap);
    const int length = std::vsnprintf(buffer, size, format, copy);
    va_end(copy);
    uselocale(previous);
    return length;
}

} // namespace

std::string StringPrintf(const char* format, ...)
{
    std::string text;
    va_list ap;
    va_start(ap, format);
    StringAppendV(&text, format, ap);
    va_end(ap);
    return text;
}

void StringAppendF(std::string* dst, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    StringAppendV(dst, format, ap);
    va_end(ap);
}

void StringAppendV(std::string* dst, const char* format, va_list ap)
{
    const int reason = errno;
    char buffer[kShortText];
    const int length = format_into(buffer, sizeof buffer, format, ap);
    if (length >= static_cast<int>(sizeof buffer)) {
        // Not straight into `*dst`: an argument may point into it.
        std::string text(length, '\0');
        if (format_into(text.data(), text.size() + 1, format, ap) == length)
            *dst += text;
    } else if (length > 0) {
        dst->append(buffer, length);
    }
    errno = reason;
}

} // namespace bridge::base
