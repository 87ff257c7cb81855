#pragma once

#include <cstdint>

struct RValue;

// Reads an integer: "0b" and base 2, else base 10 after optional white space and sign, saturated to
// the int32 range. True when at least one character was taken; trailing text is ignored.
bool String_ParseInt32(const char* text, int32_t* out);

// A value as an int32: numbers truncated toward zero (the most negative int32 when out of range or
// NaN), strings parsed, wider integers and pointers cut to their low 32 bits. Kinds without an
// integer reading are reported and give 0.
int32_t Value_ToInt32(const RValue* value);
