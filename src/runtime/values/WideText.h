#pragma once

#include <cstdint>

// Texts in wider code units, met at the edges of the runner (start-up settings, input).

// Number of units before the zero unit.
uint64_t String_LengthUTF32(const uint32_t* text);

// A new zero-terminated byte string from the memory manager holding the low byte of each unit;
// the caller frees it.
char* String_NarrowFromWide(const uint16_t* text);
