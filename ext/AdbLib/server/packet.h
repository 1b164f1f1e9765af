#pragma once

#include "protocol/adb_io.h"

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr std::uint32_t kCommandSync = 0x434e5953; // "SYNC"
constexpr std::uint32_t kCommandAuth = 0x48545541; // "AUTH"

constexpr int kProtocolVersion = 0x01000000;

/// The header of a packet between a server and a device, as it goes over the wire.
struct amessage {
    std::uint32_t command;
    std::uint32_t arg0;
    std::uint32_t arg1;
    std::uint32_t data_length; ///< At most MAX_PAYLOAD.
    std::uint32_t data_check;  ///< The sum of the data bytes.
    std::uint32_t magic;       ///< The command, inverted.
};

struct apacket {
    /// For whoever queues the packet.
    apacket* next = nullptr;
    size_t len = 0;
    char* ptr = nullptr;

    amessage msg{};
    char data[MAX_PAYLOAD];
};

/// A packet with a zeroed header, to be released with `put_apacket`. A lack of memory is `fatal`.
apacket* get_apacket();
void put_apacket(apacket* p);

std::uint32_t calculate_apacket_checksum(const apacket* p);

struct PacketRelease {
    void operator()(apacket* p) const { put_apacket(p); }
};
using UniquePacket = std::unique_ptr<apacket, PacketRelease>;

/// One without data so far.
UniquePacket make_packet(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1 = 0);
