#pragma once

// Numbers as the shortest decimal text that reads back as the same double, laid out as the object
// layer's ToString writes them: plain digits from 1e-6 up to 21 digits before the point, exponent form
// ("1e+21", "1e-7") beyond.

// Writes the text of value into buffer (size bytes, terminator included) and returns the position of
// its terminating zero, or null when the text does not fit (the buffer then holds nothing useful).
// With ndigits 0 or less the digits are the shortest that read back as value; above 0 they are
// ndigits correctly rounded significant digits (trailing zeros dropped). NaN gives "NaN", the
// infinities "Infinity" and "-Infinity", the zeros "0" and "-0".
char* Double_FormatShortest(char* buffer, double value, int ndigits, int size);

// The layout step: digits [digits, digitsEnd) without trailing zeros, standing for 0.d1d2... x 10^exponent.
char* Double_FormatDigits(char* buffer, const char* digits, const char* digitsEnd, int exponent, bool negative,
                          int size);
