#pragma once

/// Writes a new 2048-bit RSA key: the private half to `filename` as PEM text that only its owner can read, the public
/// half to `filename`.pub in the form that devices take. 0 on success, 1 on failure. Prints nothing.
int adb_auth_keygen(const char* filename);
