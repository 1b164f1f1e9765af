#pragma once

#include <cstdint>

/// Which devices a request without a serial may go to.
enum TransportType : std::int32_t {
    TransportType_Usb = 0,
    TransportType_Local = 1, ///< Emulators, and devices reached over TCP.
    TransportType_Any = 2,
    TransportType_Host = 3, ///< None: the request stays with the server.
};
