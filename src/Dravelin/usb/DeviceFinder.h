#pragma once

#include "USBDevice.h"

#include <korvex/HostServices.h>

#include <optional>
#include <string>
#include <vector>

/// Asks the device-finder web service which of `devices` are Android phones, and gives its reply; nothing if neither of
/// its addresses answered or `service` is null.
///
/// The settings are environment variables, empty by default: KORVEX_FINDER_HOST and KORVEX_FINDER_SECOND_HOST name the
/// two regional hosts, and KORVEX_FINDER_SALT is the text that signs a request. An empty host is not asked.
std::optional<std::string> AskDeviceFinder(const boost::shared_ptr<INetAccessEvent>& service,
                                           const std::vector<boost::shared_ptr<USBDevice>>& devices);
