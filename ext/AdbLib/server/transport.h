#pragma once

#include "UniqueFd.h"
#include "auth/rsa_key.h"
#include "protocol/feature_set.h"
#include "protocol/transport_type.h"
#include "server/fdevent.h"
#include "server/packet.h"

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <pthread.h>

enum ConnectionState : int {
    ConnectionState_Offline = 0,
    ConnectionState_Bootloader = 1,
    ConnectionState_Device = 2,
    ConnectionState_Host = 3,
    ConnectionState_Recovery = 4,
    ConnectionState_NoPermissions = 5,
    ConnectionState_Sideload = 6,
    ConnectionState_Unauthorized = 7,
};

class atransport;

struct adisconnect {
    void (*func)(void* opaque, atransport* t);
    void* opaque;
};

/// Receives a transport's packets on the main thread. The first is a "SYNC" with 1, from when on packets can be sent;
/// a "SYNC" with 0 says that the link has ended.
using PacketHandler = std::function<void(const apacket& p, atransport* t)>;

/// A server's connection to one device. Once registered it belongs to the registry, which destroys it on the main
/// thread, so only that thread may keep a pointer to it or change it.
class atransport {
public:
    using Operation = void (*)(atransport* t);

    virtual ~atransport() = default;

    /// Breaks off the link, which in the end removes the transport. From any thread; only the first call counts.
    void Kick();
    void SetKickFunction(Operation kick) { m_kick = kick; }

    std::string connection_state_name() const;

    /// Settles on the lower of the device's values and ours.
    void update_version(int version, size_t payload);
    int get_protocol_version() const { return m_protocol_version; }
    size_t get_max_payload() const { return m_max_payload; }

    /// From the comma-separated form.
    void SetFeatures(const std::string& features);
    bool has_feature(const std::string& feature) const;

    /// The record stays the caller's, and must live until it has been run or removed.
    void AddDisconnect(adisconnect* disconnect);
    void RemoveDisconnect(adisconnect* disconnect);
    void RunDisconnects();

    /// Whether `target` is the serial, the address of a local transport, or one of the `Qualifiers`.
    bool MatchesTarget(const std::string& target) const;

    /// Those that are known of the device path, "product:...", "model:..." and "device:...".
    std::vector<std::string> Qualifiers() const;

    /// Goes through the stored keys, gives null once, and starts again.
    RsaKey NextKey();

    void SetLocalPortForEmulator(int port) { m_emulator_port = port; }

    /// False, with `*port` untouched, unless this is an emulator's transport.
    bool GetLocalPortForEmulator(int* port) const;

    bool IsTcpDevice() const { return type == TransportType_Local && m_emulator_port == kNoEmulatorPort; }

    // Set by the kind of transport. The first two run on the transport's threads, `close` after both have finished.
    bool (*read_from_remote)(apacket* p, atransport* t) = nullptr;
    bool (*write_to_remote)(apacket* p, atransport* t) = nullptr;
    Operation close = nullptr;

    // Packets travel between the transport's threads and the main thread as pointers over a socket pair.
    UniqueFd thread_socket;
    fdevent main_socket;
    std::vector<pthread_t> threads;
    PacketHandler handler;
    bool writer_dismissed = false;

    size_t ref_count = 0; ///< Under the registry's lock.
    std::atomic<std::uint32_t> sync_token{0};
    std::atomic<ConnectionState> connection_state{ConnectionState_Offline};
    bool online = false; ///< Whether what is sent reaches the device.
    TransportType type = TransportType_Any;
    void* usb = nullptr;
    UniqueFd remote_socket;

    // Empty where unknown.
    std::string serial;
    std::string product;
    std::string model;
    std::string device;
    std::string devpath;

private:
    static constexpr int kNoEmulatorPort = -1;

    int m_emulator_port = kNoEmulatorPort;
    std::atomic<bool> m_kicked{false};
    Operation m_kick = nullptr;
    FeatureSet m_features;
    int m_protocol_version = kProtocolVersion;
    std::atomic<size_t> m_max_payload{MAX_PAYLOAD};
    std::list<adisconnect*> m_disconnects;
    std::deque<RsaKey> m_keys;
};

/// 0 if the magic is right and the data would fit, otherwise -1.
int check_header(apacket* p, atransport* t);

/// 0 if the checksum is right, otherwise -1.
int check_data(apacket* p);
