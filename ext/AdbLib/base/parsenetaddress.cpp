#include "base/parsenetaddress.h"

#include "base/network.h"
#include "base/stringprintf.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace bridge::base {
namespace {

constexpr int kFewestIpv6Colons = 2;
constexpr int kMostIpv6Colons = 7;

struct AddressTexts {
    std::string host;
    std::optional<std::string> port;
    bool is_ipv6 = false;
};

// Nothing if an opening bracket is not closed before a port. A text of no known shape has no host.
std::optional<AddressTexts> split_address(const std::string& address)
{
    if (address[0] == '[') {
        const size_t last = address.rfind("]:");
        if (last == std::string::npos)
            return std::nullopt;
        return AddressTexts{address.substr(1, address.find("]:") - 1), address.substr(last + 2), true};
    }

    const auto colons = std::count(address.begin(), address.end(), ':');
    if (colons == 0)
        return AddressTexts{address, std::nullopt};
    if (colons == 1) {
        const size_t colon = address.find(':');
        return AddressTexts{address.substr(0, colon), address.substr(colon + 1)};
    }
    if (colons >= kFewestIpv6Colons && colons <= kMostIpv6Colons && address.find('.') == std::string::npos)
        return AddressTexts{address, std::nullopt, true};
    return AddressTexts{};
}

} // namespace

bool ParseNetAddress(const std::string& address, std::string* host, int* port, std::string* canonical_address,
                     std::string* error)
{
    const std::optional<AddressTexts> texts = split_address(address);
    *host = texts ? texts->host : "";
    if (!texts || host->empty()) {
        *error = StringPrintf(texts ? "no host in '%s'" : "bad IPv6 address '%s'", address.c_str());
        return false;
    }

    if (const std::optional<std::string>& port_text = texts->port) {
        const long number = std::strtol(port_text->c_str(), nullptr, 10);
        if (number < 1 || number > kMaxPort) {
            *error = StringPrintf("bad port number '%s' in '%s'", port_text->c_str(), address.c_str());
            return false;
        }
        *port = static_cast<int>(number);
    }

    if (canonical_address)
        *canonical_address = StringPrintf(texts->is_ipv6 ? "[%s]:%d" : "%s:%d", host->c_str(), *port);
    return true;
}

} // namespace bridge::base
