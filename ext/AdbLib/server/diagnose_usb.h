#pragma once

// What to tell a user who may not open a USB device, with the likely cause on this computer.

#include <string>

/// One line, which stands in a device listing.
std::string UsbNoPermissionsShortHelpText();

std::string UsbNoPermissionsLongHelpText();
