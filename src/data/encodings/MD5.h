#pragma once

#include <cstddef>
#include <cstdint>

// MD5 message digest (RFC 1321): Init, any number of Updates, Final; the digest is then in
// `digest`.
struct MD5Context {
    uint32_t count[2];  // message length in bits, low word first
    uint32_t state[4];
    uint8_t buffer[64];
    uint8_t digest[16];

    void Init();
    void Update(const uint8_t* bytes, size_t length);
    void Final();
    // The digest as 32 lowercase hexadecimal digits and a terminator.
    void HexDigest(char (&text)[33]) const;
};
