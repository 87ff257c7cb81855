#pragma once

#include <cstdint>

// Words stored low byte first, as the data file, images, sounds and saves keep them: read byte by
// byte, so that any alignment and any host byte order give the same value.
inline uint16_t LittleEndian_U16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

inline uint32_t LittleEndian_U32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
