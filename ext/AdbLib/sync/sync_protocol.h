#pragma once

// The records of the device's file-sync service. They go over the wire as they lie in memory.

#include <cstddef>
#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

constexpr uint32_t sync_id(const char (&letters)[5])
{
    return letters[0] | letters[1] << 8 | letters[2] << 16 | letters[3] << 24;
}

constexpr uint32_t kIdStat = sync_id("STAT");
constexpr uint32_t kIdList = sync_id("LIST");
constexpr uint32_t kIdRecv = sync_id("RECV");
constexpr uint32_t kIdSend = sync_id("SEND");
constexpr uint32_t kIdQuit = sync_id("QUIT");
constexpr uint32_t kIdData = sync_id("DATA");
constexpr uint32_t kIdDone = sync_id("DONE");
constexpr uint32_t kIdDent = sync_id("DENT");
constexpr uint32_t kIdOkay = sync_id("OKAY");
constexpr uint32_t kIdFail = sync_id("FAIL");

constexpr size_t kMaxSyncChunk = 64 * 1024;
constexpr size_t kMaxSyncPath = 1024;
constexpr size_t kMaxSyncName = 256;

/// The head of a request, a data record or a status.
struct syncmsg {
    uint32_t id;
    uint32_t length; ///< Of what follows; in the "DONE" that ends a sent file, that file's modification time.
};

struct StatReply {
    uint32_t id;
    uint32_t mode; ///< 0 if there is no such path.
    uint32_t size;
    uint32_t time;
};

struct ListEntry {
    uint32_t id;
    uint32_t mode;
    uint32_t size;
    uint32_t time;
    uint32_t name_length;
};
