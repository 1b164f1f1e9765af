#pragma once

#include <cstddef>

class atransport;

/// Answers a device's challenge with the token signed by the transport's next key, or, once every key has been tried,
/// with the user's public key for the device's owner to accept. Sends nothing if the token is not 20 bytes long, or
/// there is no public key to offer. For the event loop's thread.
void send_auth_response(const char* token, size_t token_size, atransport* t);
