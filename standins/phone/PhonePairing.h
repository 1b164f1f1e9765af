#pragma once

#include <string>

namespace phone {

/// Where a desktop waits for pairing notices.
struct Desktop {
    std::string address;
    int port = 0;
};

/// Points the camera at the pairing code in a BMP file. Of the addresses in it only a loopback address is taken, so
/// that nothing leaves this computer. Throws std::exception if there is no such code.
Desktop ScanPairingCode(const std::string& bmpPath);

/// Tells the desktop of a phone at `phoneAddress`, or with the empty text of one on the cable. Throws std::exception
/// unless the desktop accepts the notice.
void SendPairingNotice(const Desktop& desktop, const std::string& phoneAddress);

} // namespace phone
