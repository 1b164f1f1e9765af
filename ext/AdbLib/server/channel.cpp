#include "server/channel.h"

#include "base/sysdeps.h"

bool open_channel(UniqueFd* one_end, UniqueFd* other_end)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    one_end->Reset(ends[0]);
    other_end->Reset(ends[1]);
    return true;
}

bool send_record(int fd, const void* record, size_t size)
{
    for (;;) {
        const ssize_t sent = TEMP_FAILURE_RETRY(send(fd, record, size, MSG_NOSIGNAL));
        pollfd room = {fd, POLLOUT, 0};
        if (sent >= 0 || errno != EAGAIN || adb_poll(&room, 1, -1) < 0)
            return sent == static_cast<ssize_t>(size);
    }
}

bool receive_record(int fd, void* record, size_t size)
{
    return adb_read(fd, record, size) == static_cast<ssize_t>(size);
}
