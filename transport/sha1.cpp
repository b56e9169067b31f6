// SHA-1, used only to derive the WebSocket accept value.
#include "transport.h"

#include <cstring>

namespace {

// Only called with n of 1, 5 or 30; n of 0 or 32 would shift by 32, which C++ leaves undefined.
uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Folds one 64-byte block into the five-word state h, so the blocks must be fed in message order.
void sha1_block(uint32_t h[5], const uint8_t* p)
{
    uint32_t w[80];
    // Each four input bytes form one word, the first byte highest.
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t(p[4 * t]) << 24 | uint32_t(p[4 * t + 1]) << 16 |
               uint32_t(p[4 * t + 2]) << 8 | uint32_t(p[4 * t + 3]);
    for (int t = 16; t < 80; ++t)
        w[t] = rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20)      { f = (b & c) | (~b & d);          k = 0x5A827999; }
        else if (t < 40) { f = b ^ c ^ d;                   k = 0x6ED9EBA1; }
        else if (t < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
        else             { f = b ^ c ^ d;                   k = 0xCA62C1D6; }
        uint32_t tmp = rol(a, 5) + f + e + k + w[t];
        e = d; d = c; c = rol(b, 30); b = a; a = tmp;
    }
    // The block's result is added to the state rather than replacing it, so each block depends on
    // all earlier ones.
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
}

} // namespace

void sha1_digest(const void* data, size_t len, uint8_t digest[20])
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t left = len;
    for (; left >= 64; left -= 64, p += 64)
        sha1_block(h, p);

    // Padding: a 1 bit, zeros, and the message length in bits (64-bit, big
    // endian) so that the total is a multiple of 64 bytes.
    uint8_t tail[128] = {};
    if (left)
        memcpy(tail, p, left);
    tail[left] = 0x80;
    // With left 55, 0x80 lands at 55 and the length fills 56..63, so one block is enough; with
    // left 56 there is no room for the length, so two blocks are needed.
    size_t tail_len = left < 56 ? 64 : 128;
    uint64_t bits = uint64_t(len) * 8;
    for (int k = 0; k < 8; ++k)
        tail[tail_len - 1 - k] = uint8_t(bits >> (8 * k));
    for (size_t off = 0; off < tail_len; off += 64)
        sha1_block(h, tail + off);

    // Each state word is written out highest byte first.
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 4; ++j)
            digest[4 * k + j] = uint8_t(h[k] >> (24 - 8 * j));
}
