#include "server/transport_registry.h"

#include "base/fatal.h"
#include "base/stringprintf.h"
#include "server/channel.h"
#include "server/device_tracker.h"
#include "server/diagnose_usb.h"
#include "server/transport_io.h"
#include "server/transport_local.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

using bridge::base::StringPrintf;

namespace {

using TransportList = std::list<std::unique_ptr<atransport>>;

struct Registry {
    std::mutex mutex;
    TransportList registered;
    TransportList pending;

    UniqueFd notice_sender;
    fdevent notice_receiver;
    PacketHandler handler;
};

// Never freed: transports may still be running when the process exits.
Registry& registry()
{
    static auto* const instance = new Registry;
    return *instance;
}

enum class Action : std::uint64_t {
    Remove = 0,
    Register = 1,
};

struct Notice {
    atransport* transport;
    Action action;
};

bool tell_main_thread(const Notice& notice)
{
    return send_record(registry().notice_sender.Get(), &notice, sizeof notice);
}

[[noreturn]] void main_thread_unreachable()
{
    fatal_errno("cannot write transport registration socket\n");
}

// To the front of `to`.
void move_transport(const atransport* t, TransportList& from, TransportList& to)
{
    const std::lock_guard lock(registry().mutex);
    to.splice(to.begin(), from, std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == t; }));
}

atransport* find_by_serial(const TransportList& transports, const std::string& serial)
{
    for (const auto& t : transports)
        if (t->serial == serial)
            return t.get();
    return nullptr;
}

void take_over(atransport* t)
{
    move_transport(t, registry().pending, registry().registered);
    t->handler = registry().handler;
    start_transport_io(t);
}

void remove_transport(atransport* t)
{
    TransportList removed;
    finish_transport_io(t);
    move_transport(t, registry().registered, removed);
    t->RunDisconnects();
}

void on_notice(int fd, unsigned, void*)
{
    Notice notice{};
    if (!receive_record(fd, &notice, sizeof notice))
        return;
    if (notice.action == Action::Register)
        take_over(notice.transport);
    else
        remove_transport(notice.transport);
    update_transports();
}

// Null if it is refused.
atransport* add_pending(int s, const char* serial, int port, int local)
{
    TransportList fresh;
    atransport* t = fresh.emplace_back(std::make_unique<atransport>()).get();
    t->serial = serial ? serial : StringPrintf("T-%p", static_cast<void*>(t));

    // The serial first: a transport that is refused must not have taken the socket or an emulator's slot.
    const std::lock_guard lock(registry().mutex);
    if (find_by_serial(registry().pending, t->serial) || find_by_serial(registry().registered, t->serial) ||
        init_socket_transport(t, s, port, local) != 0)
        return nullptr;
    registry().pending.splice(registry().pending.begin(), fresh);
    return t;
}

void withdraw_pending(atransport* t)
{
    const int reason = errno;
    TransportList withdrawn;
    move_transport(t, registry().pending, withdrawn);
    t->remote_socket.Release();
    t->Kick();
    errno = reason;
}

struct ChoiceErrors {
    std::string none;
    const char* several;
};

ChoiceErrors choice_errors(TransportType type, const char* serial)
{
    if (serial)
        return {StringPrintf("device '%s' not found", serial), "more than one device"};
    if (type == TransportType_Local)
        return {"no emulators found", "more than one emulator"};
    if (type == TransportType_Any)
        return {"no devices/emulators found", "more than one device/emulator"};
    return {"no devices found", "more than one device"};
}

bool is_asked_for(const atransport& t, TransportType type, const char* serial)
{
    if (serial)
        return t.MatchesTarget(serial);
    return type == TransportType_Any || (type != TransportType_Host && type == t.type);
}

// Empty if nothing stands in the way.
std::string obstacle(ConnectionState state)
{
    if (state != ConnectionState_Unauthorized)
        return state == ConnectionState_Offline ? "device offline" : "";

    const char* vendor_keys = std::getenv("ADB_VENDOR_KEYS");
    return StringPrintf("device unauthorized.\n"
                        "This adb server's $ADB_VENDOR_KEYS is %s\n"
                        "Try 'adb kill-server' if that seems wrong.\n"
                        "Otherwise check for a confirmation dialog on your device.",
                        vendor_keys ? vendor_keys : "not set");
}

std::string listing_line(const atransport& t, bool long_listing)
{
    const std::string serial = t.serial.empty() ? "(no serial number)" : t.serial;
    if (!long_listing)
        return serial + "\t" + t.connection_state_name() + "\n";

    std::string line = StringPrintf("%-22s %s", serial.c_str(), t.connection_state_name().c_str());
    for (const std::string& qualifier : t.Qualifiers())
        line += " " + qualifier;
    return line + "\n";
}

} // namespace

void init_transport_registration(PacketHandler handler)
{
    fdevent_remove(&registry().notice_receiver);
    UniqueFd receiver;
    if (!open_channel(&registry().notice_sender, &receiver))
        fatal_errno("cannot open transport registration socket");
    fdevent_install(&registry().notice_receiver, receiver.Release(), on_notice, nullptr);
    fdevent_set(&registry().notice_receiver, kFdeRead);
    registry().handler = std::move(handler);
}

int register_socket_transport(int s, const char* serial, int port, int local)
{
    atransport* t = add_pending(s, serial, port, local);
    if (!t)
        return -1;
    if (!tell_main_thread({t, Action::Register})) {
        withdraw_pending(t);
        main_thread_unreachable();
    }
    return 0;
}

void transport_ref(atransport* t)
{
    const std::lock_guard lock(registry().mutex);
    ++t->ref_count;
}

void transport_unref(atransport* t)
{
    {
        const std::lock_guard lock(registry().mutex);
        if (--t->ref_count > 0)
            return;
        t->close(t);
    }
    // Outside the lock, which the main thread needs in order to make room in the socket.
    if (!tell_main_thread({t, Action::Remove}))
        main_thread_unreachable();
}

atransport* find_transport(const char* serial)
{
    const std::lock_guard lock(registry().mutex);
    return serial ? find_by_serial(registry().registered, serial) : nullptr;
}

atransport* acquire_one_transport(TransportType type, const char* serial, bool* is_ambiguous, std::string* error_out)
{
    const ChoiceErrors errors = choice_errors(type, serial);
    *error_out = errors.none;

    const std::lock_guard lock(registry().mutex);
    atransport* chosen = nullptr;
    for (const auto& t : registry().registered) {
        if (t->connection_state == ConnectionState_NoPermissions) {
            *error_out = UsbNoPermissionsLongHelpText();
        } else if (is_asked_for(*t, type, serial) && std::exchange(chosen, t.get())) {
            *error_out = errors.several;
            if (is_ambiguous)
                *is_ambiguous = true;
            return nullptr;
        }
    }
    if (!chosen)
        return nullptr;

    const std::string refusal = obstacle(chosen->connection_state);
    *error_out = refusal.empty() ? "success" : refusal;
    return refusal.empty() ? chosen : nullptr;
}

void kick_transport(atransport* t)
{
    close_usb_devices([t](const atransport* candidate) { return candidate == t; });
}

void kick_all_tcp_devices()
{
    close_usb_devices(&atransport::IsTcpDevice);
}

void close_usb_devices(const std::function<bool(const atransport*)>& predicate)
{
    const std::lock_guard lock(registry().mutex);
    for (const auto& t : registry().registered)
        if (predicate(t.get()))
            t->Kick();
}

void close_usb_devices()
{
    close_usb_devices([](const atransport*) { return true; });
}

std::string list_transports(bool long_listing)
{
    const std::lock_guard lock(registry().mutex);
    std::string listing;
    for (const auto& t : registry().registered)
        listing += listing_line(*t, long_listing);
    return listing;
}
