#include "protocol/adb_io.h"

#include "base/adb_utils.h"
#include "base/file.h"
#include "base/stringprintf.h"
#include "base/sysdeps.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <thread>

namespace {

constexpr size_t kLengthDigits = 4;
constexpr size_t kShutdownProbeSize = 16;

bool read_length(int fd, size_t* length)
{
    char digits[kLengthDigits];
    if (!ReadFdExactly(fd, digits, sizeof digits))
        return false;
    if (std::from_chars(std::begin(digits), std::end(digits), *length, 16).ptr == std::end(digits))
        return true;
    // Taking the digits that there are would pass off part of a garbled reply as the whole.
    errno = EPROTO;
    return false;
}

} // namespace

bool ReadFdExactly(int fd, void* buf, size_t len)
{
    return bridge::base::ReadFully(fd, buf, len);
}

bool WriteFdExactly(int fd, const void* buf, size_t len)
{
    for (size_t done = 0; done < len;) {
        const ssize_t written = adb_write(fd, static_cast<const char*>(buf) + done, len - done);
        if (written >= 0) {
            done += written;
        } else if (errno == EAGAIN) {
            std::this_thread::yield();
        } else {
            if (errno == EPIPE)
                errno = 0;
            return false;
        }
    }
    return true;
}

bool WriteFdExactly(int fd, const char* s)
{
    return WriteFdExactly(fd, s, std::strlen(s));
}

bool WriteFdExactly(int fd, const std::string& s)
{
    return WriteFdExactly(fd, s.data(), s.size());
}

bool WriteFdFmt(int fd, const char* fmt, ...)
{
    std::string text;
    va_list ap;
    va_start(ap, fmt);
    bridge::base::StringAppendV(&text, fmt, ap);
    va_end(ap);
    return WriteFdExactly(fd, text);
}

bool ReadOrderlyShutdown(int fd)
{
    char unexpected[kShutdownProbeSize];
    const ssize_t count = adb_read(fd, unexpected, sizeof unexpected);
    if (count > 0) {
        adb_shutdown(fd);
        errno = EINVAL;
    }
    return count == 0;
}

bool SendProtocolString(int fd, const std::string& s)
{
    if (s.size() > MAX_PAYLOAD_V1 - kLengthDigits) {
        errno = EMSGSIZE;
        return false;
    }
    return WriteFdExactly(fd, bridge::base::StringPrintf("%04zx", s.size()) + s);
}

bool ReadProtocolString(int fd, std::string* s, std::string* error)
{
    size_t length = 0;
    if (!read_length(fd, &length)) {
        *error = perror_str("protocol fault (couldn't read status length)");
        return false;
    }
    s->assign(length, '\0');
    if (!ReadFdExactly(fd, s->data(), length)) {
        *error = perror_str("protocol fault (couldn't read status message)");
        return false;
    }
    return true;
}

bool SendOkay(int fd)
{
    return WriteFdExactly(fd, kStatusOkay);
}

bool SendFail(int fd, const std::string& reason)
{
    return WriteFdExactly(fd, kStatusFail) && SendProtocolString(fd, reason);
}
