#include "auth/auth_response.h"

#include "auth/key_store.h"
#include "auth/openssl_handle.h"
#include "server/transport_io.h"

#include <openssl/rsa.h>

#include <cstring>

namespace {

constexpr size_t kTokenSize = 20;

enum AuthKind : std::uint32_t {
    kSignature = 2,
    kPublicKey = 3,
};

// The token stands in for a SHA-1 digest: it is signed as it is. `sig` is the data area of a packet.
size_t adb_auth_sign(EVP_PKEY* key, const char* token, size_t token_size, char* sig)
{
    if (token_size != kTokenSize)
        return 0;

    const OpenSslHandle<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(key, nullptr));
    size_t length = MAX_PAYLOAD;
    const bool done = context && EVP_PKEY_sign_init(context.get()) > 0 &&
                      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) > 0 &&
                      EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha1()) > 0 &&
                      EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(sig), &length,
                                    reinterpret_cast<const unsigned char*>(token), token_size) > 0;
    return done ? length : 0;
}

void send_auth_publickey(atransport* t)
{
    const std::string key = adb_auth_get_userkey();
    if (key.empty() || key.size() >= MAX_PAYLOAD_V1)
        return;

    UniquePacket packet = make_packet(kCommandAuth, kPublicKey);
    packet->msg.data_length = key.size() + 1;
    std::memcpy(packet->data, key.c_str(), packet->msg.data_length);
    send_packet(packet.release(), t);
}

} // namespace

void send_auth_response(const char* token, size_t token_size, atransport* t)
{
    const RsaKey key = t->NextKey();
    if (!key) {
        send_auth_publickey(t);
        return;
    }

    UniquePacket packet = make_packet(kCommandAuth, kSignature);
    packet->msg.data_length = adb_auth_sign(key.get(), token, token_size, packet->data);
    if (packet->msg.data_length > 0)
        send_packet(packet.release(), t);
}
