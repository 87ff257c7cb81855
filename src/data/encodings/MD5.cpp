/*
 * Computes an MD5 digest over input that may arrive in pieces of any size. Update counts the bits,
 * runs Transform on each full 64-byte block and keeps the remainder in the buffer; Final sends the
 * padding and length through Update as well and then stores the state as the digest. Init must
 * come first, and again before a context is reused after Final.
 */
#include "data/encodings/MD5.h"

#include "runtime/containers/LittleEndian.h"

#include <cstring>

#include "data/encodings/HexText.h"

namespace {

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, as a shift by 32 is undefined; the amounts in kShifts run from 4 to
// 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LittleEndian_U32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int g;
        // Each round mixes b, c and d differently and visits the sixteen words in another order:
        // step 17 reads word (5 * 17 + 1) & 15 = 6.
        switch (round) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) & 15; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) & 15; break;
            default: f = c ^ (b | ~d); g = (7 * i) & 15; break;
        }
        uint32_t rotated = RotateLeft(a + f + kSines[i] + x[g], kShifts[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void StoreLittleEndian(uint8_t* out, const uint32_t* words, int count) {
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(words[i] >> (8 * k));
}

}  // namespace

void MD5Context::Init() {
    count[0] = count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

void MD5Context::Update(const uint8_t* bytes, size_t length) {
    if (length == 0) return;
    // Bytes waiting in the buffer, taken before the count changes: after 70 bytes the count is 560
    // bits, and 70 & 63 = 6.
    size_t used = (count[0] >> 3) & 63;
    uint64_t bits = (uint64_t(count[1]) << 32 | count[0]) + (uint64_t(length) << 3);
    count[0] = static_cast<uint32_t>(bits);
    count[1] = static_cast<uint32_t>(bits >> 32);

    size_t i = 0;
    // With 60 bytes waiting and 80 arriving, 4 complete the buffer, 64 are transformed straight
    // from the input and 12 are kept.
    if (used + length >= 64) {
        i = 64 - used;
        std::memcpy(buffer + used, bytes, i);
        Transform(state, buffer);
        for (; i + 64 <= length; i += 64) Transform(state, bytes + i);
        used = 0;
    }
    std::memcpy(buffer + used, bytes + i, length - i);
}

void MD5Context::Final() {
    uint8_t lengthBytes[8];
    // The length is saved first, because the padding passes through Update and raises the count.
    StoreLittleEndian(lengthBytes, count, 2);
    // Pad to 56 bytes modulo 64 with a 1 bit and zeros, then append the bit length.
    static constexpr uint8_t kPadding[64] = {0x80};
    size_t used = (count[0] >> 3) & 63;
    // With 10 bytes waiting 46 are added, with 60 it takes 60, running into another block. The
    // amount is 1 to 64, so kPadding suffices.
    Update(kPadding, used < 56 ? 56 - used : 120 - used);
    Update(lengthBytes, 8);
    StoreLittleEndian(digest, state, 4);
}

void MD5Context::HexDigest(char (&text)[33]) const { HexText_Bytes(text, digest, 16); }
