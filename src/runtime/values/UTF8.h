#pragma once

#include <cstdint>

// Character-level work on the runner's UTF-8 texts (zero-terminated). Nothing here validates:
// malformed sequences are stepped over by the length rule and decode to whatever their bits give,
// so no text is ever rejected or repaired. A sequence cut short by the terminator ends there.

// Length of a character from its first byte. Stray continuation bytes count as the first byte of
// a 2-byte (0x80-0x9F) or 3-byte (0xA0-0xBF) character, 0xF8-0xFF as a 3-byte one.
inline int UTF8_CharLength(unsigned char first) {
    if (first < 0x80) return 1;
    if ((first & 0xF8) == 0xF0) return 4;
    return (first & 0x20) ? 3 : 2;
}

inline bool UTF8_IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Writes 1-4 bytes (no terminator) and advances the cursor past them. Bits above 20 are dropped.
void UTF8_EncodeChar(char*& cursor, uint32_t codePoint);

// Decodes one character and advances the cursor past it; the terminator decodes as 0 and is
// stepped over like any 1-byte character.
int32_t UTF8_DecodeChar(const char*& cursor);
int32_t UTF8_PeekChar(const char* position);

// The position count characters on (a character index to its byte), stepping by the length rule
// and never past the terminator.
const char* UTF8_SkipChars(const char* text, uint32_t count);

// Number of code points: the bytes before the terminator that are not continuation bytes.
uint32_t UTF8_Length(const char* text);

// Code point by code point, at most max(n, 1) of them: a's code point minus b's at the first
// difference, else 0.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);

// As UTF8_CompareN over the whole texts with A-Z folded to a-z; the difference returned is that
// of the unfolded code points.
int32_t UTF8_CompareNoCase(const char* a, const char* b);

// The last position whose character is c1 or c2 (the terminator matches 0), or null.
const char* UTF8_FindLastOf(const char* text, int8_t c1, int8_t c2);

// Whether the character at the position is whitespace, as the trimming builtins see it.
bool UTF8_IsWhitespace(const char* position);
