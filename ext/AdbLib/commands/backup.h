#pragma once

#include "commands/words.h"

/// Has the device write an archive into the file after "-f", or "backup.ab". A file of that name is left alone until
/// the device has accepted the request.
int backup(const Words& words, const char* serial);

/// Sends an archive to the device and prints its reply.
int restore(const Words& words, const char* serial);
