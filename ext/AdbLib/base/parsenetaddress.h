#pragma once

#include <string>

namespace bridge::base {

/// Parses "HOST", "HOST:PORT", a bare IPv6 address or "[IPV6]:PORT". Without a port, `*port` keeps the caller's
/// default. `canonical_address` may be null.
bool ParseNetAddress(const std::string& address, std::string* host, int* port, std::string* canonical_address,
                     std::string* error);

} // namespace bridge::base
