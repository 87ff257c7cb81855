#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Hash functions and key equalities of the runner's hash maps. A hash map keeps 31 bits of these
// results and reserves 0 for an empty element, which is why the integer hashes add 1.

// Fibonacci hashing spreads the consecutive ids that most integer-keyed tables hold.
inline uint32_t Hash_Int(int key) { return static_cast<uint32_t>(key) * 0x9E3779B1u + 1u; }

inline uint32_t Hash_Int64(int64_t key) {
    return static_cast<uint32_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull) >> 32) + 1u;
}

// MurmurHash3, x86 32-bit variant.
uint32_t Support_MurmurHash3(const void* bytes, size_t length, uint32_t seed);

// MurmurHash3 with seed 0 over the text without its terminator.
uint32_t Hash_CString(const char* text);

template <typename K>
inline bool Hash_IntEquals(K a, K b) { return a == b; }

inline bool String_Equals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
