#pragma once

// The four things that the file-sync service does, each for one path.

#include "sync/sync_connection.h"

#include <functional>
#include <string>

/// A link is not followed, and a path that does not exist has mode 0. The three results may be null.
bool sync_stat(SyncConnection& sc, const char* path, unsigned* time, unsigned* mode, unsigned* size);

/// Reads the reply to a "STAT" request that was sent earlier.
bool sync_finish_stat(SyncConnection& sc, unsigned* time, unsigned* mode, unsigned* size);

/// The name is as the device sent it, and may hold any byte.
using ListCallback = std::function<void(unsigned mode, unsigned size, unsigned time, const std::string& name)>;
bool sync_ls(SyncConnection& sc, const char* path, const ListCallback& callback);

/// Sends a file, or the link itself if `mode` is that of a link.
bool sync_send(SyncConnection& sc, const char* lpath, const char* rpath, unsigned mtime, int mode);

/// A failure leaves `lpath` as it was. `name`, unless null, stands for `rpath` in the progress lines.
bool sync_recv(SyncConnection& sc, const char* rpath, const char* lpath, const char* name);
