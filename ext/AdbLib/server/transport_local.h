#pragma once

// Transports over TCP, and among them those of the emulators on this computer, of which there can be sixteen. An
// emulator listens for a server on its adb port, and is named after its console port, normally the one below.

#include <string>

class atransport;

/// Starts the thread that connects to the emulators on their usual ports, whatever `port` is, and from then on tries
/// to get back those that drop out. Does nothing if it is running. Failure is `fatal`.
void local_init(int port);

/// Ends that thread and waits for it. The transports stay. Not at the same time as `local_init`.
void local_shutdown();

/// Connects to an emulator and registers it. False if it does not answer or is known already.
bool local_connect(int port);

/// The same, giving 0 or -1.
int local_connect_arbitrary_ports(int console_port, int adb_port, std::string* error);

/// Makes `t` a transport over the socket `s`, and an emulator's if `local` is non-zero. On 0 it has the socket. -1 if
/// the emulator's port is in use or no slot is free.
int init_socket_transport(atransport* t, int s, int adb_port, int local);

/// A kicked transport is no longer found. As with the registry, the pointers are for the main thread.
atransport* find_emulator_transport_by_adb_port(int adb_port);
atransport* find_emulator_transport_by_console_port(int console_port);

/// -1 if every slot is taken.
int get_available_local_transport_index();

std::string getEmulatorSerialString(int console_port);
