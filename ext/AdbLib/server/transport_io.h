#pragma once

// The flow of packets between a device and the main thread, through a reader and a writer thread for each transport.
// All of these are for the main thread.

#include "server/transport.h"

/// Fills in the magic and the checksum, and takes the packet. It is dropped unless the transport is online. Waits only
/// while hundreds of packets are queued for the device. A null transport or a failed hand-over is `fatal`.
void send_packet(apacket* p, atransport* t);

/// Starts the two threads. Each holds a reference to `t` and kicks it when it ends. If they cannot be started, the
/// transport goes the way of one whose device has gone.
void start_transport_io(atransport* t);

/// Once the last reference has been dropped: joins the threads and releases the packets still on their way.
void finish_transport_io(atransport* t);
