#pragma once

#include <memory>

struct evp_pkey_st;

/// An RSA private key, as OpenSSL's EVP_PKEY.
using RsaKey = std::shared_ptr<evp_pkey_st>;
