#pragma once

// The skeleton texts of data files are stored scrambled: each byte has a running 8-bit key added,
// the key starting at one seed for each text and becoming key x (key + 1) after every byte. The
// data-file writer and the sprite reader share these.

#include <cstddef>
#include <cstdint>

inline constexpr uint8_t SKELETON_SCRAMBLE_SEED = 0x5B;

inline void Skeleton_Scramble(uint8_t* bytes, size_t count) {
    uint8_t key = SKELETON_SCRAMBLE_SEED;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = uint8_t(bytes[i] + key);
        key = uint8_t(key * (key + 1));
    }
}

inline void Skeleton_Unscramble(uint8_t* bytes, size_t count) {
    uint8_t key = SKELETON_SCRAMBLE_SEED;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = uint8_t(bytes[i] - key);
        key = uint8_t(key * (key + 1));
    }
}
