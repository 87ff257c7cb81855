/*
 * Small text helpers: one shared empty text, a length scan that stops at a limit, and integer
 * formatting into a buffer the caller supplies.
 */
#include "runtime/values/String.h"

#include <cstdint>
#include <cstring>

const char* String_Empty() {
    static const char empty[] = "";
    return empty;
}

size_t String_BoundedLength(const char* text, size_t limit) {
    const void* zero = std::memchr(text, 0, limit);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : limit;
}

char* String_FromInt(int value, char* buffer, int radix) {
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    const bool negative = radix == 10 && value < 0;
    // Unsigned arithmetic keeps the most negative int representable.
    uint32_t rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    const uint32_t base = static_cast<uint32_t>(radix);
    // Base 2 is the longest case, with up to 32 digits.
    char digits[32];
    int count = 0;
    // Digits come out lowest first, so they are copied back in reverse; testing after the first
    // pass makes 0 give "0".
    do {
        digits[count++] = "0123456789abcdefghijklmnopqrstuvwxyz"[rest % base];
        rest /= base;
    } while (rest);
    char* out = buffer;
    if (negative) *out++ = '-';
    while (count) *out++ = digits[--count];
    *out = '\0';
    return buffer;
}
