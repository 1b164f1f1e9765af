#include "base/fatal.h"

#include "base/sysdeps.h"

#include <cstdarg>
#include <cstdio>

namespace {

// On the stack, since what we are reporting may be a lack of memory.
using Message = char[1024];

} // namespace

void fatal(const char* format, ...)
{
    Message message;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    std::fprintf(stderr, "error: %s\n", message);
    throw FatalError(message);
}

void fatal_errno(const char* format, ...)
{
    const int reason = errno;
    Message message;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    std::fprintf(stderr, "error: %s: %s\n", message, errno_text(reason).c_str());
    throw FatalError(message);
}
