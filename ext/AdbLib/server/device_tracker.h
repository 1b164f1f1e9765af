#pragma once

// Both are for the main thread.

#include "UniqueFd.h"

/// A socket from which the short device listing can be read, behind four hexadecimal digits of length: once as soon as
/// the event loop gets to it, then at every update. The tracker ends when the socket is written to, is closed, or is
/// left unread until it is full. Empty if no socket can be opened.
UniqueFd create_device_tracker();

/// Sends the listing to every tracker.
void update_transports();
