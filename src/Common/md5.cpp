#include "md5.h"

#include "UniqueFd.h"
#include "tstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <fcntl.h>

namespace ku::crypto {
namespace {

constexpr unsigned long kLow32Bits = 0xFFFFFFFF;
constexpr unsigned int kLengthFieldSize = 8;
constexpr unsigned char kInnerPadByte = 0x36;
constexpr unsigned char kOuterPadByte = 0x5C;
constexpr std::size_t kFileChunkSize = 1024;

// The tables of RFC 1321, section 3.
constexpr unsigned long kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr std::uint32_t kSines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

void store_little_endian(std::uint64_t value, unsigned char* out, unsigned int size)
{
    for (unsigned int i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t load_word(const unsigned char* block, unsigned int index)
{
    const unsigned char* bytes = block + 4 * (index % 16);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The round's mixing function plus the word of the block that the step takes.
std::uint32_t mix(unsigned int step, std::uint32_t b, std::uint32_t c, std::uint32_t d, const unsigned char* block)
{
    switch (step / 16) {
    case 0:
        return ((b & c) | (~b & d)) + load_word(block, step);
    case 1:
        return ((b & d) | (c & ~d)) + load_word(block, 5 * step + 1);
    case 2:
        return (b ^ c ^ d) + load_word(block, 3 * step + 5);
    default:
        return (c ^ (b | ~d)) + load_word(block, 7 * step);
    }
}

void md5_process(md5_context* ctx)
{
    std::uint32_t words[4];
    std::copy_n(ctx->state, 4, words);
    auto& [a, b, c, d] = words;

    for (unsigned int step = 0; step < 64; ++step) {
        const std::uint32_t sum = a + mix(step, b, c, d, ctx->buffer) + kSines[step];
        const int rotation = kRotations[step / 16][step % 4];
        a = d;
        d = c;
        c = b;
        b += sum << rotation | sum >> (32 - rotation);
    }
    for (int i = 0; i < 4; ++i)
        ctx->state[i] = (ctx->state[i] + words[i]) & kLow32Bits;
}

template <class T>
void wipe(T& secret)
{
    explicit_bzero(&secret, sizeof secret);
}

} // namespace

void md5_starts(md5_context* ctx)
{
    std::fill_n(ctx->total, 2, 0);
    std::copy_n(kInitialState, 4, ctx->state);
}

void md5_update(md5_context* ctx, const unsigned char* input, unsigned int length)
{
    if (input == nullptr)
        return;

    unsigned int filled = ctx->total[0] % kMd5BlockSize;
    const unsigned long total = ctx->total[0] + length;
    ctx->total[0] = total & kLow32Bits;
    ctx->total[1] += total >> 32;

    while (length > 0) {
        const unsigned int taken = std::min(length, kMd5BlockSize - filled);
        std::memcpy(ctx->buffer + filled, input, taken);
        input += taken;
        length -= taken;
        filled = (filled + taken) % kMd5BlockSize;
        if (filled == 0)
            md5_process(ctx);
    }
}

void md5_finish(md5_context* ctx, unsigned char* output)
{
    unsigned char bit_length[kLengthFieldSize];
    store_little_endian((ctx->total[1] << 32 | ctx->total[0]) * 8, bit_length, kLengthFieldSize);

    // At least the marker byte, and enough for the length to end a block.
    const unsigned char padding[kMd5BlockSize] = {0x80};
    md5_update(ctx, padding, kMd5BlockSize - (ctx->total[0] + kLengthFieldSize) % kMd5BlockSize);
    md5_update(ctx, bit_length, kLengthFieldSize);

    for (int i = 0; i < 4; ++i)
        store_little_endian(ctx->state[i], output + 4 * i, 4);
}

void md5_data(const unsigned char* input, unsigned int length, unsigned char* output)
{
    if (input == nullptr || length == 0)
        return;
    md5_context ctx;
    md5_starts(&ctx);
    md5_update(&ctx, input, length);
    md5_finish(&ctx, output);
    wipe(ctx);
}

void md5::hash_data(const unsigned char* input, unsigned int length, unsigned char* output)
{
    md5_data(input, length, output);
}

int md5_file(const char* path, unsigned char* output)
{
    if (is_null_or_empty(path))
        return md5_file_no_path;
    const UniqueFd file(open(path, O_RDONLY | O_CLOEXEC));
    if (!file)
        return md5_file_cannot_open;

    md5_context ctx;
    md5_starts(&ctx);
    unsigned char chunk[kFileChunkSize];
    ssize_t count = 0;
    while ((count = TEMP_FAILURE_RETRY(read(file.Get(), chunk, sizeof chunk))) > 0)
        md5_update(&ctx, chunk, count);
    md5_finish(&ctx, output);
    wipe(ctx);
    return count < 0 ? md5_file_read_error : md5_file_ok;
}

void md5_hmac_starts(md5_context* ctx, const unsigned char* key, unsigned int key_length)
{
    if (key == nullptr || key_length == 0)
        return;

    unsigned char padded_key[kMd5BlockSize] = {};
    if (key_length > kMd5BlockSize)
        md5_data(key, key_length, padded_key);
    else
        std::memcpy(padded_key, key, key_length);
    for (unsigned int i = 0; i < kMd5BlockSize; ++i) {
        ctx->inner_pad[i] = padded_key[i] ^ kInnerPadByte;
        ctx->outer_pad[i] = padded_key[i] ^ kOuterPadByte;
    }
    wipe(padded_key);

    md5_starts(ctx);
    md5_update(ctx, ctx->inner_pad, kMd5BlockSize);
}

void md5_hmac_update(md5_context* ctx, const unsigned char* input, unsigned int length)
{
    md5_update(ctx, input, length);
}

void md5_hmac_finish(md5_context* ctx, unsigned char* output)
{
    unsigned char inner_digest[kMd5DigestSize];
    md5_finish(ctx, inner_digest);
    md5_starts(ctx);
    md5_update(ctx, ctx->outer_pad, kMd5BlockSize);
    md5_update(ctx, inner_digest, kMd5DigestSize);
    md5_finish(ctx, output);
    wipe(inner_digest);
}

void md5_hmac_data(const unsigned char* key, unsigned int key_length, const unsigned char* input, unsigned int length,
                   unsigned char* output)
{
    if (key == nullptr || key_length == 0 || input == nullptr || length == 0)
        return;
    md5_context ctx;
    md5_hmac_starts(&ctx, key, key_length);
    md5_hmac_update(&ctx, input, length);
    md5_hmac_finish(&ctx, output);
    wipe(ctx);
}

} // namespace ku::crypto
