#pragma once

#include "protocol/transport_type.h"

#include <chrono>
#include <optional>

using Deadline = std::chrono::steady_clock::time_point;

/// Blocks until a device is in the state that `word`, "wait-for-[TRANSPORT-]STATE", names. False, after a message on
/// standard error, if the word is wrong, the request fails or the deadline passes.
bool wait_for_device(const char* word, TransportType transport, const char* serial,
                     std::optional<Deadline> deadline = std::nullopt);
