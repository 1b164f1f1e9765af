#pragma once

#include <string>
#include <vector>

// Each operation opens a sync connection of its own to the device `serial` (null: the only device), blocks until it
// is done, and reports on standard output.

/// Copies local files and folders to the device. True only if all of them arrived; a source that fails does not stop
/// the others.
bool do_sync_push(const std::vector<const char*>& srcs, const char* dst, const char* serial);

/// Copies files and folders from the device. True only if all of them arrived. A local file is replaced only by a
/// complete copy. `copy_attrs` also copies times and permissions; `name`, unless null, stands for the source in the
/// progress lines.
bool do_sync_pull(const std::vector<const char*>& srcs, const char* dst, bool copy_attrs, const char* serial,
                  const char* name);

/// Pushes those files below `lpath` whose size or time is another one below `rpath`; `list_only` merely names them.
bool do_sync_sync(const std::string& lpath, const std::string& rpath, bool list_only, const char* serial);

/// Prints mode, size, time and name of each entry of a folder on the device.
bool do_sync_ls(const char* path, const char* serial);
