#pragma once

// Update packages for a device in recovery. Both give 0 or -1.

/// Serves the blocks of a file as the device asks for them, or sends it whole to a device that cannot ask.
int adb_sideload_host(const char* filename, const char* serial);

/// Sends `data` to the service "`service`:`size`" and reads its verdict. `filename` is for the progress line.
int adb_download_buffer(const char* service, const char* filename, const void* data, unsigned size, bool show_progress,
                        const char* serial);
