#pragma once

// The private keys with which a server proves itself to devices: the user's own, ~/.android/adbkey, and the
// "*.adb_key" files among the files and folders of ADB_VENDOR_KEYS.

#include "auth/rsa_key.h"

#include <deque>
#include <string>

/// Loads the user's key, which is generated if it is missing, and then the vendor keys; without a user's key it loads
/// nothing. Keys that appear in the vendor folders later are loaded by the event loop, so call this on its thread or
/// before it runs.
void adb_auth_init();

/// Every loaded key in the order of their fingerprints, then a null one: the sign to offer the public key instead.
std::deque<RsaKey> adb_auth_get_private_keys();

/// The text of the user's public key file; empty if it cannot be read.
std::string adb_auth_get_userkey();
