#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>

#include <memory>

struct OpenSslFree {
    void operator()(BIGNUM* number) const { BN_free(number); }
    void operator()(BIO* channel) const { BIO_free(channel); }
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

template <class Object>
using OpenSslHandle = std::unique_ptr<Object, OpenSslFree>;
