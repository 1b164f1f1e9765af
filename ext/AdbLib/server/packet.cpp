#include "server/packet.h"

#include "base/fatal.h"

#include <new>
#include <numeric>

// The header and the data are read and written just as they lie in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
static_assert(sizeof(amessage) == 24 && offsetof(apacket, data) == offsetof(apacket, msg) + sizeof(amessage));

apacket* get_apacket()
{
    auto* p = new (std::nothrow) apacket;
    if (!p)
        fatal("failed to allocate an apacket");
    return p;
}

void put_apacket(apacket* p)
{
    delete p;
}

std::uint32_t calculate_apacket_checksum(const apacket* p)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(p->data);
    return std::accumulate(bytes, bytes + p->msg.data_length, std::uint32_t{0});
}

UniquePacket make_packet(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1)
{
    UniquePacket packet(get_apacket());
    packet->msg.command = command;
    packet->msg.arg0 = arg0;
    packet->msg.arg1 = arg1;
    return packet;
}
