#include "runtime/containers/Hash.h"

namespace {

inline uint32_t RotateLeft(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

// Final avalanche: every input bit affects every output bit.
inline uint32_t FinalMix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

constexpr uint32_t kC1 = 0xCC9E2D51u;
constexpr uint32_t kC2 = 0x1B873593u;

inline uint32_t MixBlock(uint32_t k) { return RotateLeft(k * kC1, 15) * kC2; }

}  // namespace

uint32_t Support_MurmurHash3(const void* bytes, size_t length, uint32_t seed) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    const size_t blocks = length / 4;
    uint32_t h = seed;

    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, data + i * 4, 4);  // blocks are read little-endian and may be unaligned
        h ^= MixBlock(k);
        h = RotateLeft(h, 13) * 5 + 0xE6546B64u;
    }

    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
    case 3: k ^= static_cast<uint32_t>(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= static_cast<uint32_t>(tail[1]) << 8; [[fallthrough]];
    case 1: k ^= tail[0]; h ^= MixBlock(k);
    }

    // The hash folds in the length as 32 bits.
    h ^= static_cast<uint32_t>(length);
    return FinalMix(h);
}

uint32_t Hash_CString(const char* text) { return Support_MurmurHash3(text, std::strlen(text), 0); }
