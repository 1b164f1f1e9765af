#pragma once

#include <string>

/// One reachable phone, found on the USB bus or paired over the network. Its holders share one instance; once a device
/// object has it, the last four fields change under that object's mutex.
struct USBDevice {
    USBDevice() = default;
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    /// The MD5 of m_serial as 32 upper-case digits: the monitor's key for the phone, and its id for the host.
    std::string GetUniqueDeviceID() const;

    std::string m_vid; ///< Hexadecimal, without "0x".
    std::string m_pid;
    std::string m_vendor;
    std::string m_serial; ///< The USB serial number, or a fresh GUID for each pairing.
    std::string m_ip;     ///< Empty for a phone that is reached over USB.

    std::string m_adbSerial; ///< What follows -s on the debug bridge's command lines.
    std::string m_phoneId;   ///< The phone's own lasting id; empty until it is known.
    std::string m_appChannel;
    int m_appVersionCode = 0;
};
