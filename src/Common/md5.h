#pragma once

/// MD5 (RFC 1321) and HMAC-MD5 (RFC 2104). Every `output` takes kMd5DigestSize bytes.
namespace ku::crypto {

constexpr unsigned int kMd5DigestSize = 16;
constexpr unsigned int kMd5BlockSize = 64;

struct md5_context {
    unsigned long total[2]; ///< The bytes fed so far: the low 32 bits, and the carries out of them.
    unsigned long state[4];
    unsigned char buffer[kMd5BlockSize];
    unsigned char inner_pad[kMd5BlockSize];
    unsigned char outer_pad[kMd5BlockSize];
};

void md5_starts(md5_context* ctx);
void md5_update(md5_context* ctx, const unsigned char* input, unsigned int length);
void md5_finish(md5_context* ctx, unsigned char* output);

/// Leaves `output` as it is for a null or empty input.
void md5_data(const unsigned char* input, unsigned int length, unsigned char* output);

enum md5_file_result : int {
    md5_file_ok = 0,
    md5_file_cannot_open = 1,
    md5_file_read_error = 2,
    md5_file_no_path = 3,
};

/// Gives an md5_file_result.
int md5_file(const char* path, unsigned char* output);

/// Does nothing for a null or empty key.
void md5_hmac_starts(md5_context* ctx, const unsigned char* key, unsigned int key_length);
void md5_hmac_update(md5_context* ctx, const unsigned char* input, unsigned int length);
void md5_hmac_finish(md5_context* ctx, unsigned char* output);

/// Leaves `output` as it is for a null or empty key or input.
void md5_hmac_data(const unsigned char* key, unsigned int key_length, const unsigned char* input, unsigned int length,
                   unsigned char* output);

class md5 {
public:
    /// The same as md5_data.
    static void hash_data(const unsigned char* input, unsigned int length, unsigned char* output);
};

} // namespace ku::crypto
