#include "server/device_tracker.h"

#include "base/stringprintf.h"
#include "base/sysdeps.h"
#include "server/channel.h"
#include "server/fdevent.h"
#include "server/transport_registry.h"

#include <forward_list>

namespace {

constexpr size_t kLongestListing = 0xffff;

// Never freed: the loop may still be running when the process exits.
std::forward_list<fdevent>& trackers()
{
    static auto* const instance = new std::forward_list<fdevent>;
    return *instance;
}

// Never waits, so a tracker that is not read holds up nobody. One that cannot have the whole listing is closed.
void send_listing(fdevent* tracker, const std::string& listing)
{
    const std::string message = bridge::base::StringPrintf("%04zx", listing.size()) + listing;
    if (listing.size() <= kLongestListing &&
        send(tracker->fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size()))
        fdevent_del(tracker, kFdeWrite);
    else
        fdevent_remove(tracker);
}

void forget_closed_trackers()
{
    trackers().remove_if([](const fdevent& tracker) { return tracker.fd < 0; });
}

void on_tracker_event(int, unsigned events, void* record)
{
    auto* tracker = static_cast<fdevent*>(record);
    if (events & kFdeRead)
        fdevent_remove(tracker);
    else
        send_listing(tracker, list_transports(false));
    forget_closed_trackers();
}

} // namespace

UniqueFd create_device_tracker()
{
    UniqueFd ours;
    UniqueFd theirs;
    if (open_channel(&ours, &theirs)) {
        fdevent* tracker = &trackers().emplace_front();
        fdevent_install(tracker, ours.Release(), on_tracker_event, tracker);
        fdevent_set(tracker, kFdeRead | kFdeWrite);
    }
    return theirs;
}

void update_transports()
{
    const std::string listing = list_transports(false);
    for (fdevent& tracker : trackers())
        send_listing(&tracker, listing);
    forget_closed_trackers();
}
