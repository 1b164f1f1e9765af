#pragma once

// Records of a few bytes between the threads of a server, over a socket pair, which never splits a write so small.

#include "UniqueFd.h"

#include <cstddef>

/// False, with errno set, if there are no descriptors to be had.
bool open_channel(UniqueFd* one_end, UniqueFd* other_end);

/// Waits for room, also on a non-blocking end. Never raises SIGPIPE.
bool send_record(int fd, const void* record, size_t size);

/// False at the end of the channel, or on a non-blocking end if nothing is waiting.
bool receive_record(int fd, void* record, size_t size);
