#pragma once

#include <cstddef>

// The one shared empty text.
const char* String_Empty();
// The index of the first zero byte within `limit` bytes, else `limit`; reads no further.
size_t String_BoundedLength(const char* text, size_t limit);
// Writes `value` in `radix` (2 to 36, lower-case digits) into `buffer` and returns it. Radix 10 gives
// a sign; the other radices write the 32-bit pattern, so -1 in radix 16 is "ffffffff". Another radix
// gives an empty text. The buffer holds 33 bytes or more.
char* String_FromInt(int value, char* buffer, int radix);
