/*
 * Computes a SHA-1 hash over input that may arrive in pieces. Input counts the bits and fills the
 * block, ProcessBlock folds each full block into the hash, and Result pads the message once. Reset
 * must come before the first use and before any reuse, since the computed and corrupted flags
 * otherwise stay set.
 */
#include "data/encodings/SHA1.h"

#include <algorithm>
#include <cstring>

#include "data/encodings/HexText.h"

namespace {

inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void ProcessBlock(SHA1Context& ctx) {
    static constexpr uint32_t kRoundConstants[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t(ctx.block[4 * t]) << 24 | uint32_t(ctx.block[4 * t + 1]) << 16 |
               uint32_t(ctx.block[4 * t + 2]) << 8 | uint32_t(ctx.block[4 * t + 3]);
    // Stretches the 16 message words to 80, each new one made from four earlier ones.
    for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = ctx.hash[0], b = ctx.hash[1], c = ctx.hash[2], d = ctx.hash[3], e = ctx.hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20) f = (b & c) | (~b & d);
        else if (t < 40 || t >= 60) f = b ^ c ^ d;
        else f = (b & c) | (b & d) | (c & d);
        uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + kRoundConstants[t / 20];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    ctx.hash[0] += a;
    ctx.hash[1] += b;
    ctx.hash[2] += c;
    ctx.hash[3] += d;
    ctx.hash[4] += e;
    // The block is used up, so Input and PadMessage can go on filling from its start.
    ctx.blockIndex = 0;
}

// Pads with a 1 bit and zeros to 56 bytes modulo 64, then the bit length, most significant first.
void PadMessage(SHA1Context& ctx) {
    // There is room for this byte, because Input processes a block as soon as it is full.
    ctx.block[ctx.blockIndex++] = 0x80;
    // The length needs the last 8 bytes. With 60 bytes waiting the index is now 61, so this block
    // is zeroed and processed and the length goes into another.
    if (ctx.blockIndex > 56) {
        std::memset(ctx.block + ctx.blockIndex, 0, 64 - ctx.blockIndex);
        ProcessBlock(ctx);
    }
    std::memset(ctx.block + ctx.blockIndex, 0, 56 - ctx.blockIndex);
    const uint32_t length[2] = {ctx.lengthHigh, ctx.lengthLow};
    for (int i = 0; i < 8; ++i) ctx.block[56 + i] = static_cast<uint8_t>(length[i / 4] >> (24 - 8 * (i % 4)));
    ProcessBlock(ctx);
}

}  // namespace

void SHA1Context::Reset() {
    lengthLow = lengthHigh = 0;
    blockIndex = 0;
    hash[0] = 0x67452301;
    hash[1] = 0xEFCDAB89;
    hash[2] = 0x98BADCFE;
    hash[3] = 0x10325476;
    hash[4] = 0xC3D2E1F0;
    computed = corrupted = false;
}

bool SHA1Context::Input(const uint8_t* bytes, size_t length) {
    if (length == 0) return !corrupted;
    if (computed) corrupted = true;
    if (corrupted) return false;
    uint64_t bits = uint64_t(lengthHigh) << 32 | lengthLow;
    // Dividing the remaining room avoids the overflow that multiplying the length first could
    // cause.
    if (length > (UINT64_MAX - bits) / 8) {
        corrupted = true;
        return false;
    }
    bits += uint64_t(length) * 8;
    lengthLow = static_cast<uint32_t>(bits);
    lengthHigh = static_cast<uint32_t>(bits >> 32);
    while (length > 0) {
        size_t take = std::min<size_t>(length, 64 - blockIndex);
        std::memcpy(block + blockIndex, bytes, take);
        blockIndex += static_cast<int>(take);
        bytes += take;
        length -= take;
        if (blockIndex == 64) ProcessBlock(*this);
    }
    return true;
}

bool SHA1Context::Result() {
    if (corrupted) return false;
    // Padding a second time would hash the padding as well and change the result.
    if (!computed) {
        PadMessage(*this);
        computed = true;
    }
    return true;
}

void SHA1Context::HexDigest(char (&text)[41]) const {
    uint8_t bytes[20];
    // Takes the highest byte of each word first, whatever the byte order of the machine.
    for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(hash[i / 4] >> (24 - 8 * (i % 4)));
    HexText_Bytes(text, bytes, 20);
}
