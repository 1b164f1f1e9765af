#include "server/fdevent.h"

#include "base/adb_utils.h"
#include "base/fatal.h"
#include "base/sysdeps.h"

#include <atomic>
#include <list>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kWantedMask = 0x00ff;
constexpr unsigned kActive = 0x0100;
constexpr unsigned kPending = 0x0200;
constexpr unsigned kCreated = 0x0400;

struct Loop {
    std::map<int, fdevent*> records;
    std::list<fdevent*> pending;
    std::atomic<std::thread::id> main_thread{std::thread::id()};
    std::atomic<bool> stop{false};
};

// Never freed: the loop may still be running when the process exits.
Loop& loop()
{
    static auto* const instance = new Loop;
    return *instance;
}

pollfd poll_entry(const fdevent& fde)
{
    const int wanted = (fde.state & kFdeRead ? POLLIN : 0) | (fde.state & kFdeWrite ? POLLOUT : 0);
    return {fde.fd, static_cast<short>(wanted | POLLRDHUP), 0};
}

unsigned events_of(const pollfd& entry)
{
    return (entry.revents & POLLIN ? kFdeRead : 0) | (entry.revents & POLLOUT ? kFdeWrite : 0) |
           (entry.revents & (POLLERR | POLLHUP | POLLNVAL | POLLRDHUP) ? kFdeRead | kFdeError : 0);
}

void mark_pending(fdevent* fde, unsigned events)
{
    if (!(fde->state & kPending))
        loop().pending.push_back(fde);
    fde->state |= kPending;
    fde->events |= events;
}

// Gives the events that were pending.
unsigned leave_pending(fdevent* fde)
{
    loop().pending.remove(fde);
    fde->state &= ~kPending;
    return std::exchange(fde->events, 0);
}

void wait_for_events()
{
    std::vector<pollfd> entries;
    entries.reserve(loop().records.size());
    for (const auto& [fd, fde] : loop().records)
        entries.push_back(poll_entry(*fde));
    if (adb_poll(entries.data(), entries.size(), -1) < 0)
        fatal_errno("cannot wait for events");

    for (const pollfd& entry : entries)
        if (const unsigned events = events_of(entry))
            mark_pending(loop().records.at(entry.fd), events);
}

// One at a time off the list itself, since each call may take other records off it.
void report_events()
{
    while (!loop().pending.empty()) {
        fdevent* fde = loop().pending.front();
        const unsigned events = leave_pending(fde);
        fde->func(fde->fd, events, fde->arg);
    }
}

} // namespace

void fdevent_install(fdevent* fde, int fd, fd_func func, void* arg)
{
    *fde = {fd, kActive, 0, func, arg};
    set_file_block_mode(fd, false);
    loop().records[fd] = fde;
}

void fdevent_remove(fdevent* fde)
{
    if (!(fde->state & kActive))
        return;

    loop().records.erase(fde->fd);
    leave_pending(fde);
    if (!(fde->state & kFdeDontClose))
        adb_close(std::exchange(fde->fd, -1));
    fde->state = 0;
}

fdevent* fdevent_create(int fd, fd_func func, void* arg)
{
    auto* fde = new fdevent;
    fdevent_install(fde, fd, func, arg);
    fde->state |= kCreated;
    return fde;
}

void fdevent_destroy(fdevent* fde)
{
    if (!fde)
        return;
    if ((fde->state & kActive) && !(fde->state & kCreated))
        fatal("the event record of descriptor %d was installed, not created", fde->fd);
    fdevent_remove(fde);
    delete fde;
}

void fdevent_set(fdevent* fde, unsigned events)
{
    events &= kWantedMask;
    if ((fde->state & kWantedMask) == events)
        return;

    fde->state = (fde->state & ~kWantedMask) | events;
    fde->events &= events;
    if ((fde->state & kPending) && fde->events == 0)
        leave_pending(fde);
}

void fdevent_add(fdevent* fde, unsigned events)
{
    fdevent_set(fde, fde->state | events);
}

void fdevent_del(fdevent* fde, unsigned events)
{
    fdevent_set(fde, fde->state & ~events);
}

void fdevent_loop()
{
    loop().main_thread = std::this_thread::get_id();
    while (!loop().stop) {
        wait_for_events();
        report_events();
    }
}

void fdevent_terminate_loop()
{
    loop().stop = true;
}

bool fdevent_on_main_thread()
{
    return loop().main_thread.load() == std::this_thread::get_id();
}

size_t fdevent_installed_count()
{
    return loop().records.size();
}

void fdevent_reset()
{
    loop().records.clear();
    loop().pending.clear();
    loop().main_thread = std::thread::id();
    loop().stop = false;
}
