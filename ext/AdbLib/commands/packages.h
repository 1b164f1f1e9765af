#pragma once

// Installing and removing packages. Where the package manager runs in a shell, its verdict is appended to `output` for
// the caller to judge; the streamed forms print theirs on standard error and leave `output` alone.

#include "commands/words.h"
#include "protocol/transport_type.h"

#include <string>

/// "install": pushes the last ".apk" among the words, has the package manager install it, and removes the copy.
int install_app_legacy(TransportType transport, const char* serial, const Words& words, std::string& output);

/// "uninstall". Refuses "-k".
int uninstall_app_legacy(TransportType transport, const char* serial, const Words& words, std::string& output);

/// "install-multiple": streams the ".apk" files at the end of the words in one session, all or none.
int install_multiple_app(TransportType transport, const char* serial, const Words& words, std::string& output);

/// "install", streamed, and "uninstall" through the package service, which needs the "cmd" feature.
int install_app(TransportType transport, const char* serial, const Words& words, std::string& output);
int uninstall_app(TransportType transport, const char* serial, const Words& words, std::string& output);

/// Runs "pm" with all the words.
int pm_command(TransportType transport, const char* serial, const Words& words, std::string& output);

int delete_file(TransportType transport, const char* serial, const std::string& path, std::string& output);

/// Whether the device lacks the package service, or cannot be asked.
bool _use_legacy_install(const char* serial);
