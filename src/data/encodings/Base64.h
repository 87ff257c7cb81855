#pragma once

#include <cstdint>

// Base64 with the standard alphabet and "=" padding. The decoder is lenient: it stops at the
// first "=" or the first character outside the alphabet (line breaks included) and keeps what it
// decoded up to there.

// Encodes n bytes and a terminator into out when both fit in capacity; otherwise writes nothing.
// Returns the encoded length without the terminator, so a result >= capacity means the caller
// reports kBase64EncodeTooSmall with that length and the capacity.
int64_t Base64_Encode(const uint8_t* bytes, int32_t n, char* out, int32_t capacity);

// The number of bytes the text decodes to when it holds only alphabet characters (with or without
// padding); 0 or less means an empty decode.
int32_t Base64_DecodedSize(const char* text);

// Decodes into at most capacity bytes and returns how many were written. With the terminate flag
// the final partial group stops one byte short of the capacity, and a zero byte follows the output
// when there is room. Bytes beyond what was decoded are left as the caller prepared them.
int32_t Base64_Decode(const char* text, int32_t capacity, uint8_t* out, bool terminate);

inline constexpr char kBase64EncodeTooSmall[] =
    "base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer size %d\n";
