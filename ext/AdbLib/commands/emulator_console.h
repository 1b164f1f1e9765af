#pragma once

#include "UniqueFd.h"
#include "commands/words.h"

#include <string>

/// The "emu" command: sends the words as one line to an emulator's console and discards what it answers.
int adb_send_emulator_command(const Words& words, const char* serial);

/// The port in the serial "emulator-PORT", or without a serial that of the only emulator. Otherwise -1.
int adb_get_emulator_console_port(const char* serial);

/// Empty on failure.
UniqueFd connect_to_console(const char* serial);

/// The line that logs in with the user's console token. Empty if there is no token.
std::string adb_construct_auth_command();
