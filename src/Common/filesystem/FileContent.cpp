#include "filesystem/FileContent.h"

#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadAll(int fd, std::string& content)
{
    content.clear();
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        content.reserve(status.st_size);

    char buffer[16 * 1024];
    ssize_t count = 0;
    while ((count = TEMP_FAILURE_RETRY(read(fd, buffer, sizeof buffer))) > 0)
        content.append(buffer, count);
    return count == 0;
}

bool ReadWholeFile(const std::string& path, std::string& content)
{
    content.clear();
    const UniqueFd file(TEMP_FAILURE_RETRY(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
    return file && ReadAll(file.Get(), content);
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    for (const char* next = static_cast<const char*>(data); size > 0;) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(fd, next, size));
        if (count <= 0)
            return false;
        next += count;
        size -= count;
    }
    return true;
}
