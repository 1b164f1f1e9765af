#pragma once

// What the companion application makes of each request, apart from how that travels.

#include "PhoneProtocol.h"
#include "PhoneStorage.h"

#include <string>

namespace phone {

struct Identity {
    std::string name = "Stand-in phone";
    std::string serial = "KX0001";
};

/// The reply to a request to /msg: kRefused if it cannot be carried out, kBadRequest if it is unknown.
std::string AnswerMessage(Storage& storage, const Identity& identity, const Request& request);

/// The reply to an upload whose body has arrived in the file `incoming`.
std::string AnswerUpload(Storage& storage, const Request& request, const std::string& incoming);

/// The local file that answers a download; empty if there is none. An item is its own thumbnail, cover or icon.
std::string FindDownload(const Storage& storage, const Request& request);

} // namespace phone
