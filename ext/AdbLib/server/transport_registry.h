#pragma once

// The transports of a server. Any thread may register and kick. The pointers that the look-ups give are safe to use
// only on the main thread, and only until it returns to the event loop.

#include "server/transport.h"

#include <functional>
#include <string>

/// Has the event loop take over transports as they are registered, give their packets to `handler`, which may be
/// empty, and remove them when they end. Call it before the loop runs and before any registration.
void init_transport_registration(PacketHandler handler);

/// Makes a transport of the connected, blocking socket `s`; it is listed once the main thread has taken it over. A
/// null serial gets a made-up one. `local` is non-zero for an emulator, whose adb port `port` then is.
///
/// On 0 the transport has the socket. On -1 (the serial or the port is taken, or there are too many emulators) it
/// stays the caller's, as it does if the main thread cannot be told, which is `fatal`.
int register_socket_transport(int s, const char* serial, int port, int local);

/// When the last reference is dropped, the transport is closed and the main thread removes it.
void transport_ref(atransport* t);
void transport_unref(atransport* t);

atransport* find_transport(const char* serial);

/// The one usable transport that matches `serial`, or if that is null, `type`. Otherwise null, with the reason in
/// `*error_out`. `is_ambiguous` may be null.
atransport* acquire_one_transport(TransportType type, const char* serial, bool* is_ambiguous, std::string* error_out);

/// Does nothing if `t` has been removed already.
void kick_transport(atransport* t);

/// Spares the emulators.
void kick_all_tcp_devices();

/// Kicks the transports that `predicate` accepts, or all. It runs under the registry's lock.
void close_usb_devices(const std::function<bool(const atransport*)>& predicate);
void close_usb_devices();

/// One line for each transport, the newest first.
std::string list_transports(bool long_listing);
