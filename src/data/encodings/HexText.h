#pragma once

#include <cstddef>
#include <cstdint>

// Lowercase hexadecimal texts of digests: two digits per byte, then a terminator.
inline void HexText_Bytes(char* text, const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    text[2 * count] = 0;
}
