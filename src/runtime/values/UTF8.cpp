#include "runtime/values/UTF8.h"

#include <cstring>

void UTF8_EncodeChar(char*& cursor, uint32_t cp) {
    auto put = [&cursor](uint32_t byte) { *cursor++ = static_cast<char>(byte); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | ((cp >> 6) & 0x1F));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | ((cp >> 12) & 0x0F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | ((cp >> 18) & 0x07));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

int32_t UTF8_DecodeChar(const char*& cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(cursor);
    uint32_t first = p[0];
    if (first < 0x80) {
        ++cursor;
        return static_cast<int32_t>(first);
    }
    static constexpr uint32_t kFirstByteBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
    int length = UTF8_CharLength(static_cast<unsigned char>(first));
    uint32_t cp = first & kFirstByteBits[length];
    int i = 1;
    // A sequence that the terminator cuts short stops at the terminator, so that no reader runs
    // past the end of the text; the missing bytes add zero bits.
    for (; i < length && p[i] != 0; ++i) cp = (cp << 6) | (p[i] & 0x3Fu);
    cp <<= 6 * (length - i);
    cursor += i;
    return static_cast<int32_t>(cp);
}

int32_t UTF8_PeekChar(const char* position) { return UTF8_DecodeChar(position); }

const char* UTF8_SkipChars(const char* text, uint32_t count) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (; count > 0 && *p != 0; --count) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const unsigned char* end = p + UTF8_CharLength(*p);
        for (++p; p < end && *p != 0; ++p) {}
    }
    return reinterpret_cast<const char*>(p);
}

namespace {

using AliasedWord = uint64_t __attribute__((may_alias));
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

}  // namespace

// Called by every string builtin that counts characters, so it takes eight bytes per step once
// aligned. The aligned word that holds the terminator is read whole; it cannot cross a page, but
// the sanitizer cannot know that.
__attribute__((no_sanitize("address"))) uint32_t UTF8_Length(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t bytes = 0, continuations = 0;
    for (; reinterpret_cast<uintptr_t>(p) & 7; ++p) {
        if (*p == 0) return bytes - continuations;
        ++bytes;
        continuations += UTF8_IsContinuation(*p);
    }
    for (;; p += 8) {
        uint64_t w = *reinterpret_cast<const AliasedWord*>(p);
        if ((w - kOnes) & ~w & kHighs) break;
        bytes += 8;
        continuations += static_cast<uint32_t>((((~w >> 6) & (w >> 7) & kOnes) * kOnes) >> 56);
    }
    for (; *p != 0; ++p) {
        ++bytes;
        continuations += UTF8_IsContinuation(*p);
    }
    return bytes - continuations;
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
    for (;; --n) {
        int32_t ca = UTF8_DecodeChar(a);
        int32_t cb = UTF8_DecodeChar(b);
        if (ca != cb || n <= 1) return ca - cb;
        if (ca == 0) return 0;
    }
}

namespace {

// Case folding of the "C" locale, the only locale the runner runs in: A-Z only. Every other
// character folds to itself, so whole code points are compared.
int32_t FoldCase(int32_t cp) { return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp; }

}  // namespace

int32_t UTF8_CompareNoCase(const char* a, const char* b) {
    for (;;) {
        int32_t ca = UTF8_DecodeChar(a);
        int32_t cb = UTF8_DecodeChar(b);
        if (FoldCase(ca) != FoldCase(cb) || ca == 0) return ca - cb;
    }
}

const char* UTF8_FindLastOf(const char* text, int8_t c1, int8_t c2) {
    const char* p = text + std::strlen(text);
    for (;;) {
        int32_t cp = UTF8_PeekChar(p);
        if (cp == c1 || cp == c2) return p;
        if (p == text) return nullptr;
        --p;
        while (p > text && UTF8_IsContinuation(static_cast<unsigned char>(*p))) --p;
    }
}

bool UTF8_IsWhitespace(const char* position) {
    int32_t cp = UTF8_PeekChar(position);
    if (cp < 0x80) return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20;
    if (cp >= 0x2000 && cp <= 0x200D) return true;
    switch (cp) {
        case 0x0085: case 0x00A0: case 0x1680: case 0x180E: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x2060: case 0x3000: case 0xFEFF:
            return true;
        default:
            return false;
    }
}
