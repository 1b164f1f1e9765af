#include "server/transport_io.h"

#include "Guarded.h"
#include "base/adb_utils.h"
#include "base/fatal.h"
#include "base/sysdeps.h"
#include "server/channel.h"
#include "server/transport_registry.h"

#include <csignal>

namespace {

// The first argument of a "SYNC".
constexpr std::uint32_t kOffline = 0;
constexpr std::uint32_t kOnline = 1;

bool is_sync(const apacket& p, bool online)
{
    return p.msg.command == kCommandSync && (p.msg.arg0 != kOffline) == online;
}

UniquePacket read_packet(int fd)
{
    void* address = nullptr;
    return UniquePacket(receive_record(fd, &address, sizeof address) ? static_cast<apacket*>(address) : nullptr);
}

bool write_packet(int fd, UniquePacket packet)
{
    void* address = packet.release();
    if (send_record(fd, &address, sizeof address))
        return true;
    put_apacket(static_cast<apacket*>(address));
    return false;
}

void pass_remote_packets(atransport* t)
{
    UniquePacket packet = make_packet(kCommandSync, kOnline, ++t->sync_token);
    while (write_packet(t->thread_socket.Get(), std::move(packet))) {
        packet.reset(get_apacket());
        if (!t->read_from_remote(packet.get(), t))
            return;
    }
}

void read_from_device(atransport* t)
{
    RunGuarded([&] { pass_remote_packets(t); });

    // The main thread answers this by dismissing the writer, which would otherwise wait for ever.
    const int fd = t->thread_socket.Get();
    if (!GuardedOr(false, [&] { return write_packet(fd, make_packet(kCommandSync, kOffline)); }))
        adb_shutdown(fd);
}

void write_to_device(atransport* t)
{
    bool active = false;
    for (UniquePacket p; (p = read_packet(t->thread_socket.Get())) && !is_sync(*p, false);) {
        if (p->msg.command == kCommandSync)
            active = active || p->msg.arg1 == t->sync_token;
        else if (active && !t->write_to_remote(p.get(), t))
            t->Kick();
    }
}

void run_transport_thread(atransport* t, const char* direction, atransport::Operation work)
{
    // A device that goes in the middle of a write must not raise SIGPIPE in the host.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    RunGuarded([&] { adb_thread_setname(direction + (t->serial.empty() ? "transport" : t->serial)); });
    work(t);
    t->Kick();
    transport_unref(t);
}

void reader_thread(void* t)
{
    run_transport_thread(static_cast<atransport*>(t), "<-", read_from_device);
}

void writer_thread(void* t)
{
    run_transport_thread(static_cast<atransport*>(t), "->", write_to_device);
}

bool start_thread(atransport* t, void (*body)(void*))
{
    transport_ref(t);
    pthread_t thread;
    const bool started = adb_thread_create(body, t, &thread);
    if (started)
        t->threads.push_back(thread);
    else
        transport_unref(t);
    return started;
}

// The reader's "SYNC" goes back to the writer, which it activates or dismisses.
void follow_sync(const apacket& sync, atransport* t)
{
    const bool online = is_sync(sync, true);
    if (t->writer_dismissed || (online && t->online))
        return;
    t->online = online;
    send_packet(make_packet(kCommandSync, sync.msg.arg0, sync.msg.arg1).release(), t);
}

void on_packet(int fd, unsigned, void* transport)
{
    auto* t = static_cast<atransport*>(transport);
    const UniquePacket packet = read_packet(fd);
    if (!packet)
        return;
    if (packet->msg.command == kCommandSync)
        follow_sync(*packet, t);
    if (t->handler)
        t->handler(*packet, t);
}

bool start_threads(atransport* t)
{
    UniqueFd main_end;
    if (!open_channel(&main_end, &t->thread_socket))
        return false;
    fdevent_install(&t->main_socket, main_end.Release(), on_packet, t);
    fdevent_set(&t->main_socket, kFdeRead);

    if (start_thread(t, writer_thread) && start_thread(t, reader_thread))
        return true;
    adb_shutdown(t->thread_socket.Get());
    return false;
}

void discard_packets(int fd)
{
    set_file_block_mode(fd, false);
    while (read_packet(fd)) {
    }
}

} // namespace

void send_packet(apacket* p, atransport* t)
{
    UniquePacket packet(p);
    p->msg.magic = ~p->msg.command;
    p->msg.data_check = calculate_apacket_checksum(p);
    if (!t)
        fatal("Transport is null");

    // With nobody left to read them, packets would only fill the socket until it blocked the main thread.
    if (t->writer_dismissed)
        return;
    if (is_sync(*p, false)) {
        t->writer_dismissed = true;
        t->online = false;
        t->connection_state = ConnectionState_Offline;
    }
    if (!write_packet(t->main_socket.fd, std::move(packet)))
        fatal_errno("cannot enqueue packet on transport socket");
}

void start_transport_io(atransport* t)
{
    transport_ref(t);
    if (!start_threads(t)) {
        t->writer_dismissed = true;
        t->Kick();
    }
    transport_unref(t);
}

void finish_transport_io(atransport* t)
{
    for (const pthread_t thread : t->threads)
        pthread_join(thread, nullptr);
    t->threads.clear();

    discard_packets(t->thread_socket.Get());
    discard_packets(t->main_socket.fd);
    fdevent_remove(&t->main_socket);
    t->thread_socket.Reset();
}
