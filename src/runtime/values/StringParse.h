#pragma once

#include <cstdint>

// The small text parsers under the value conversions. The Parse forms answer whether anything was
// read and write the number; trailing characters are ignored. None of them depends on the locale.

// "0b" and a base-2 integer; else the C library's decimal or floating parse (white space, sign,
// exponent, hexadecimal, inf and nan); failing that, "ref " followed by a number.
bool String_ParseNumber(const char* text, double* out);
// A number (true above 0.5), else "true" or "false" in any case.
bool String_ParseBool(const char* text, bool* out);
// "0b" and base 2, else base 10; saturated to the int32 range.
bool String_ParseInt32(const char* text, int32_t* out);
// "0b" and base 2, else base 10; saturated to the int64 range.
bool String_ParseInt64(const char* text, int64_t* out);

// The parses of the comparison and conversion instructions: a failure sets *failed and, when
// `report` is set, reports "unable to convert string ..." naming the target.
bool String_ToBool(const char* text, bool report, bool* failed);
double String_ToReal(const char* text, bool report, bool* failed);
int64_t String_ToInt64(const char* text, bool report, bool* failed);

// White space as number texts skip it: 32, 9-13, 160, 0x2028, and above 160 the code points of the
// general categories Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co.
bool String_IsWhiteSpace(uint32_t codePoint);

// Whether c is among the first n characters of "0123456789abcdef" or of "0123456789ABCDEF".
bool String_IsHexDigit(char c, int n);
