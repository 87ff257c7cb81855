#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 (RFC 3174): Reset, any number of Inputs, Result; the hash is then in `hash`.
struct SHA1Context {
    uint32_t hash[5];
    uint32_t lengthLow;   // message length in bits, low word
    uint32_t lengthHigh;  // and high word
    uint8_t block[64];
    int blockIndex;
    bool computed;
    // Set by input after the result was taken or beyond 2^64 bits; such a context gives no result.
    bool corrupted;

    void Reset();
    // A length of 0 does nothing. False when the context is (or has just become) corrupted.
    bool Input(const uint8_t* bytes, size_t length);
    // Pads and finishes once; later calls change nothing. False for a corrupted context.
    bool Result();
    // The hash as 40 lowercase hexadecimal digits, most significant first, and a terminator.
    void HexDigest(char (&text)[41]) const;
};
