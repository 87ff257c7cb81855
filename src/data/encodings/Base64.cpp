#include "data/encodings/Base64.h"

#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Alphabet index of each byte value, -1 outside the alphabet (padding and the terminator included).
constexpr std::array<int8_t, 256> kIndexOf = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}();

int IndexOf(char c) { return kIndexOf[static_cast<unsigned char>(c)]; }

}  // namespace

int64_t Base64_Encode(const uint8_t* bytes, int32_t n, char* out, int32_t capacity) {
    int64_t count = n > 0 ? n : 0;
    int64_t encoded = (count + 2) / 3 * 4;
    // The terminator must fit as well: an output of exactly the encoded length would take one
    // byte past the capacity.
    if (encoded >= capacity) return encoded;
    int64_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int k = 0; k < 4; ++k) *out++ = kAlphabet[(group >> (18 - 6 * k)) & 63];
    }
    if (int64_t rest = count - i; rest > 0) {
        uint32_t group = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        for (int k = 0; k < 4; ++k) *out++ = k <= rest ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    *out = 0;
    return encoded;
}

int32_t Base64_DecodedSize(const char* text) {
    int64_t rounded = (static_cast<int64_t>(std::strlen(text)) + 3) & ~int64_t(3);
    if (rounded == 0) return -3;
    int64_t tail = 0;
    for (const char* p = text + rounded - 3; IndexOf(*p) >= 0; ++p) ++tail;
    return static_cast<int32_t>(tail + (rounded - 4) / 4 * 3);
}

int32_t Base64_Decode(const char* text, int32_t capacity, uint8_t* out, bool terminate) {
    int32_t written = 0;
    auto put = [&](uint32_t byte, int32_t limit) {
        if (written < limit) out[written++] = static_cast<uint8_t>(byte);
    };
    uint32_t group = 0;
    int chars = 0;
    for (int index; (index = IndexOf(*text)) >= 0; ++text) {
        group = group << 6 | static_cast<uint32_t>(index);
        if (++chars == 4) {
            put(group >> 16, capacity);
            put(group >> 8, capacity);
            put(group, capacity);
            group = 0;
            chars = 0;
        }
    }
    // A final group of two or three characters holds one or two bytes; a lone character none.
    int32_t finalLimit = terminate ? capacity - 1 : capacity;
    if (chars >= 2) {
        group <<= 6 * (4 - chars);
        put(group >> 16, finalLimit);
        if (chars == 3) put(group >> 8, finalLimit);
    }
    if (terminate && written < capacity) out[written] = 0;
    return written;
}
