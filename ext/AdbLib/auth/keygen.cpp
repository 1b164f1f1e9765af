#include "auth/keygen.h"

#include "UniqueFd.h"
#include "auth/openssl_handle.h"
#include "base/file.h"
#include "base/sysdeps.h"

#include <openssl/core_names.h>
#include <openssl/pem.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <endian.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kKeyBits = 2048;
constexpr int kKeyBytes = kKeyBits / 8;
constexpr int kWordBits = 32;

constexpr mode_t kPrivateMode = 0600;
constexpr mode_t kPublicMode = 0666;
constexpr size_t kMaxPublicPathLength = 1023;
constexpr size_t kNameSize = 1024;
constexpr size_t kMaxLabelSize = 2 * kNameSize + 1;

// A public key as devices take it, ready for Montgomery multiplication. Every number is little-endian.
struct RSAPublicKey {
    std::uint32_t modulus_words;
    std::uint32_t n0inv; // -1 / n modulo 2^32
    unsigned char modulus[kKeyBytes];
    unsigned char r_squared[kKeyBytes]; // (2^2048)^2 modulo n
    std::uint32_t exponent;
};
static_assert(sizeof(RSAPublicKey) == 524);

using Number = OpenSslHandle<BIGNUM>;

Number key_number(const EVP_PKEY* key, const char* name)
{
    BIGNUM* number = nullptr;
    EVP_PKEY_get_bn_param(key, name, &number);
    return Number(number);
}

Number power_of_two(int exponent)
{
    Number number(BN_new());
    return number && BN_set_bit(number.get(), exponent) ? std::move(number) : nullptr;
}

bool RSA_to_RSAPublicKey(const EVP_PKEY* key, RSAPublicKey* record)
{
    const Number n = key_number(key, OSSL_PKEY_PARAM_RSA_N);
    const Number e = key_number(key, OSSL_PKEY_PARAM_RSA_E);
    const Number word_range = power_of_two(kWordBits);
    const Number r_squared = power_of_two(2 * kKeyBits);
    const OpenSslHandle<BN_CTX> context(BN_CTX_new());
    if (EVP_PKEY_get_size(key) != kKeyBytes || !n || !e || !word_range || !r_squared || !context)
        return false;

    const Number inverse(BN_mod_inverse(nullptr, n.get(), word_range.get(), context.get()));
    if (!inverse || !BN_nnmod(r_squared.get(), r_squared.get(), n.get(), context.get()))
        return false;

    record->modulus_words = htole32(kKeyBits / kWordBits);
    record->n0inv = htole32(0U - static_cast<std::uint32_t>(BN_get_word(inverse.get())));
    record->exponent = htole32(BN_get_word(e.get()));
    return BN_bn2lebinpad(n.get(), record->modulus, kKeyBytes) == kKeyBytes &&
           BN_bn2lebinpad(r_squared.get(), record->r_squared, kKeyBytes) == kKeyBytes;
}

std::string system_name(int (*query)(char*, size_t))
{
    char name[kNameSize] = {};
    return query(name, sizeof name - 1) == 0 ? name : "unknown";
}

void get_user_info(char* buf, size_t len)
{
    std::snprintf(buf, len, " %s@%s", system_name(getlogin_r).c_str(), system_name(gethostname).c_str());
}

// The same label, but the environment has the first word.
[[maybe_unused]] std::string get_user_info()
{
    const auto name = [](const char* variable, int (*query)(char*, size_t)) {
        const char* value = std::getenv(variable);
        return value && *value ? std::string(value) : system_name(query);
    };
    return " " + name("LOGNAME", getlogin_r) + "@" + name("HOSTNAME", gethostname);
}

bool write_and_close(UniqueFd file, std::string_view content)
{
    return file && bridge::base::WriteFully(file.Get(), content.data(), content.size()) &&
           adb_close(file.Release()) == 0;
}

// A file that exists keeps its mode through an open, so it is narrowed before it loses the old key or gets the new.
UniqueFd open_private_file(const std::string& path)
{
    UniqueFd file(unix_open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kPrivateMode));
    struct stat status;
    if (!file || fstat(file.Get(), &status) != 0)
        return {};
    if (S_ISREG(status.st_mode) && (fchmod(file.Get(), kPrivateMode) != 0 || ftruncate(file.Get(), 0) != 0))
        return {};
    return file;
}

bool write_private_keyfile(const EVP_PKEY* key, const std::string& path)
{
    const OpenSslHandle<BIO> pem(BIO_new(BIO_s_secmem()));
    if (!pem || !PEM_write_bio_PrivateKey(pem.get(), key, nullptr, nullptr, 0, nullptr, nullptr))
        return false;
    char* text = nullptr;
    const size_t length = BIO_get_mem_data(pem.get(), &text);
    return write_and_close(open_private_file(path), {text, length});
}

bool write_public_keyfile(const EVP_PKEY* private_key, const std::string& private_key_path)
{
    const std::string path = private_key_path + ".pub";
    RSAPublicKey record{};
    if (path.size() > kMaxPublicPathLength || !RSA_to_RSAPublicKey(private_key, &record))
        return false;

    unsigned char base64[EVP_ENCODE_LENGTH(sizeof record)];
    const int length = EVP_EncodeBlock(base64, reinterpret_cast<const unsigned char*>(&record), sizeof record);
    char label[kMaxLabelSize];
    get_user_info(label, sizeof label);
    return write_and_close(UniqueFd(adb_creat(path.c_str(), kPublicMode)),
                           std::string(base64, base64 + length) + label);
}

bool generate_key(const std::string& file)
{
    // The library's exponent is 65537.
    const OpenSslHandle<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{kKeyBits}));
    return key && write_private_keyfile(key.get(), file) && write_public_keyfile(key.get(), file);
}

} // namespace

int adb_auth_keygen(const char* filename)
{
    return generate_key(filename) ? 0 : 1;
}
