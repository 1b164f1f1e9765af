#include "server/transport_local.h"

#include "base/fatal.h"
#include "base/network.h"
#include "base/stringprintf.h"
#include "base/sysdeps.h"
#include "server/transport_registry.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr int kEmulatorSlots = 16;
constexpr int kFirstEmulatorPort = 5555;
constexpr int kPortsPerEmulator = 2;
constexpr int kRetryAttempts = 60;
constexpr std::chrono::milliseconds kRetryPause(1);

// Also keeps a kick apart from the closing of the socket. Taken after the registry's lock and before the retries'.
std::mutex g_slots_mutex;
std::array<atransport*, kEmulatorSlots> g_slots;

struct RetryPort {
    int port;
    int attempts_left;
};

struct Retries {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<RetryPort> ports;
    bool stop = false;

    std::optional<pthread_t> thread;
};

// Never freed: the thread may still be waiting on it when the process exits.
Retries& retries()
{
    static auto* const instance = new Retries;
    return *instance;
}

void retry_later(RetryPort port)
{
    const std::lock_guard lock(retries().mutex);
    retries().ports.push_back(port);
    retries().changed.notify_one();
}

// Waits for some. None means that the thread is to end.
std::vector<RetryPort> take_retry_ports()
{
    std::unique_lock lock(retries().mutex);
    retries().changed.wait(lock, [] { return retries().stop || !retries().ports.empty(); });
    return retries().stop ? std::vector<RetryPort>() : std::exchange(retries().ports, {});
}

void set_retries_stopped(bool stop)
{
    const std::lock_guard lock(retries().mutex);
    retries().stop = stop;
    retries().changed.notify_one();
}

void client_socket_thread(void*)
{
    adb_thread_setname("client_socket_thread");
    for (int slot = 0; slot < kEmulatorSlots; ++slot)
        local_connect(kFirstEmulatorPort + slot * kPortsPerEmulator);

    for (std::vector<RetryPort> ports; !(ports = take_retry_ports()).empty();) {
        std::this_thread::sleep_for(kRetryPause);
        for (const auto& [port, attempts_left] : ports)
            if (!local_connect(port) && attempts_left > 1)
                retry_later({port, attempts_left - 1});
    }
}

// This and the next two need the slots' lock.
template <class Predicate>
atransport* find_emulator(Predicate matches)
{
    const auto slot = std::find_if(g_slots.begin(), g_slots.end(), [&](atransport* t) { return t && matches(*t); });
    return slot == g_slots.end() ? nullptr : *slot;
}

atransport* emulator_on_port(int adb_port)
{
    return find_emulator([&](const atransport& t) {
        int port = 0;
        return t.GetLocalPortForEmulator(&port) && port == adb_port;
    });
}

int free_slot()
{
    const auto slot = std::find(g_slots.begin(), g_slots.end(), nullptr);
    return slot == g_slots.end() ? -1 : static_cast<int>(slot - g_slots.begin());
}

bool take_slot(atransport* t, int adb_port)
{
    const std::lock_guard lock(g_slots_mutex);
    const int slot = free_slot();
    if (slot < 0 || emulator_on_port(adb_port))
        return false;
    t->SetLocalPortForEmulator(adb_port);
    g_slots[slot] = t;
    return true;
}

bool remote_read(apacket* p, atransport* t)
{
    const int fd = t->remote_socket.Get();
    return ReadFdExactly(fd, &p->msg, sizeof p->msg) && check_header(p, t) == 0 &&
           ReadFdExactly(fd, p->data, p->msg.data_length) && check_data(p) == 0;
}

bool remote_write(apacket* p, atransport* t)
{
    const char* header_and_data = reinterpret_cast<const char*>(p) + offsetof(apacket, msg);
    return WriteFdExactly(t->remote_socket.Get(), header_and_data, sizeof p->msg + p->msg.data_length);
}

// The socket stays open until the threads have let go of it: its number could otherwise be reused under their hands.
void remote_kick(atransport* t)
{
    const std::lock_guard lock(g_slots_mutex);
    adb_shutdown(t->remote_socket.Get());
    std::replace(g_slots.begin(), g_slots.end(), t, static_cast<atransport*>(nullptr));
}

void remote_close(atransport* t)
{
    const std::lock_guard lock(g_slots_mutex);
    t->remote_socket.Reset();
    if (int port = 0; t->GetLocalPortForEmulator(&port))
        retry_later({port, kRetryAttempts});
}

} // namespace

void local_init(int)
{
    if (retries().thread)
        return;
    set_retries_stopped(false);
    pthread_t thread;
    if (!adb_thread_create(client_socket_thread, nullptr, &thread))
        fatal_errno("cannot create local socket %s thread", "client");
    retries().thread = thread;
}

void local_shutdown()
{
    set_retries_stopped(true);
    if (const std::optional<pthread_t> thread = std::exchange(retries().thread, std::nullopt))
        pthread_join(*thread, nullptr);
}

bool local_connect(int port)
{
    std::string error;
    return local_connect_arbitrary_ports(port - 1, port, &error) == 0;
}

int local_connect_arbitrary_ports(int console_port, int adb_port, std::string* error)
{
    if (find_emulator_transport_by_adb_port(adb_port) || find_emulator_transport_by_console_port(console_port))
        return -1;

    const char* host = std::getenv("ADBHOST");
    UniqueFd fd(host ? network_connect(host, adb_port, SOCK_STREAM, 0, error)
                     : network_loopback_client(adb_port, SOCK_STREAM, error));
    if (!fd)
        return -1;
    disable_tcp_nagle(fd.Get());
    if (register_socket_transport(fd.Get(), getEmulatorSerialString(console_port).c_str(), adb_port, 1) != 0)
        return -1;
    fd.Release();
    return 0;
}

int init_socket_transport(atransport* t, int s, int adb_port, int local)
{
    if (local && !take_slot(t, adb_port))
        return -1;

    t->read_from_remote = remote_read;
    t->write_to_remote = remote_write;
    t->close = remote_close;
    t->SetKickFunction(remote_kick);
    t->remote_socket.Reset(s);
    t->sync_token = 1;
    t->connection_state = ConnectionState_Offline;
    t->type = TransportType_Local;
    return 0;
}

atransport* find_emulator_transport_by_adb_port(int adb_port)
{
    const std::lock_guard lock(g_slots_mutex);
    return emulator_on_port(adb_port);
}

atransport* find_emulator_transport_by_console_port(int console_port)
{
    const std::string serial = getEmulatorSerialString(console_port);
    const std::lock_guard lock(g_slots_mutex);
    return find_emulator([&](const atransport& t) { return t.serial == serial; });
}

int get_available_local_transport_index()
{
    const std::lock_guard lock(g_slots_mutex);
    return free_slot();
}

std::string getEmulatorSerialString(int console_port)
{
    return bridge::base::StringPrintf("emulator-%d", console_port);
}
