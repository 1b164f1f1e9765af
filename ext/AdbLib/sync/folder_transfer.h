#pragma once

#include "sync/sync_connection.h"

#include <string>

/// Sends what is below `lpath`; empty folders are not created. What cannot be read gives an error line and false, but
/// does not hold up the rest. With `check_timestamps`, files that the device already has are skipped; `list_only`
/// merely names the others.
bool copy_local_dir_remote(SyncConnection& sc, std::string lpath, std::string rpath, bool check_timestamps,
                           bool list_only);

/// Fetches what is below `rpath`, following links, and stops at the first failure. So that links that loop end the
/// walk, it enters links to folders at most 256 times in all and at most 32 deep, which no ordinary phone folder needs:
/// each further one gets an error line and is not entered, the rest still arrives, and the result is false.
bool copy_remote_dir_local(SyncConnection& sc, std::string rpath, std::string lpath, bool copy_attrs);

/// Whether the link `rpath` leads to a folder.
bool remote_symlink_isdir(SyncConnection& sc, const std::string& rpath);
